#pragma once

class ScreenHost;
class ScreenTable;

// The article entries: "Lista", "Brisi Artikal", "Brisi sve artikle" and "PLU Izvestaji".
void registerArticleScreens(ScreenTable& table, ScreenHost& host);
