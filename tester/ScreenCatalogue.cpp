#include "ScreenCatalogue.h"

#include "sales/SalesScreens.h"

void registerScreens(ScreenTable& table, ScreenHost& host) {
    registerSalesScreens(table, host);
}
