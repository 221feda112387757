#pragma once

class ScreenHost;
class ScreenTable;

// The graphics entries: "Reklamni tekst" and "Grafika".
void registerGraphicsScreens(ScreenTable& table, ScreenHost& host);
