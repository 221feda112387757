#pragma once

class ScreenHost;
class ScreenTable;

// The sales entries: "Prodaja", "Prodaja Iz Baze", "Pocetak Transakcije" and "Citanje
// Totalajzera".
void registerSalesScreens(ScreenTable& table, ScreenHost& host);
