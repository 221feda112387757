/*
 * Hands the same table and host to each subsystem in turn: sales first, then articles, fiscal and
 * graphics.
 */
#include "ScreenCatalogue.h"

#include "articles/ArticleScreens.h"
#include "fiscal/FiscalScreens.h"
#include "graphics/GraphicsScreens.h"
#include "sales/SalesScreens.h"

void registerScreens(ScreenTable& table, ScreenHost& host) {
    registerSalesScreens(table, host);
    registerArticleScreens(table, host);
    registerFiscalScreens(table, host);
    registerGraphicsScreens(table, host);
}
