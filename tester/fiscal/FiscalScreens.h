#pragma once

class ScreenHost;
class ScreenTable;

// The fiscal entries: "Fiskalizacija", "Poreske stope", "Izvestaji", "Vreme", "Fisk. Header",
// and the device tests "Citanje Memorije", "Info Print" and "Displej Test".
void registerFiscalScreens(ScreenTable& table, ScreenHost& host);
