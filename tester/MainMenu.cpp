/*
 * Builds the menu bar from one table, read top to bottom, and returns the actions by id so that
 * the main window can connect them and set shortcuts.
 */
#include "MainMenu.h"

#include <QMenu>
#include <QMenuBar>

namespace {

struct Row {
    const char* popup; // a new popup starts where this is set
    int id;            // 0 is a separator
    const char* text;
};

// The first row must name a popup, because later rows are added to the latest one. The popups'
// order must match menuPosition, by which the main window enables them: a new popup before "PLU"
// would shift it from position 2 to 3. Ids other than 0 must be unique, or the later entry
// replaces the earlier in the returned hash.
constexpr Row kMenu[] = {
    {"Konekcija", command::Connect, "Povezi"},
    {nullptr, command::ConnectionSettings, "Podesavanja"},
    {nullptr, 0, nullptr},
    {nullptr, command::LineTest, "Test Konekcije"},

    {"Kasa", command::Fiscalization, "Fiskalizacija"},
    {nullptr, command::TaxRates, "Poreske stope"},
    {nullptr, command::Reports, "Izvestaji"},
    {nullptr, 0, nullptr},
    {nullptr, command::Clock, "Vreme"},
    {nullptr, command::FiscalHeader, "Fisk. Header"},
    {nullptr, 0, nullptr},
    {nullptr, command::ReadTotalizers, "Citanje Totalajzera"},
    {nullptr, command::ReadMemory, "Citanje Memorije"},

    {"PLU", command::Sale, "Prodaja"},
    {nullptr, command::SaleFromDatabase, "Prodaja Iz Baze"},
    {nullptr, command::StartTransaction, "Pocetak Transakcije"},
    {nullptr, command::ArticleList, "Lista"},
    {nullptr, 0, nullptr},
    {nullptr, command::DeleteArticle, "Brisi Artikal"},
    {nullptr, command::DeleteAllArticles, "Brisi sve artikle"},
    {nullptr, 0, nullptr},
    {nullptr, command::ArticleReports, "PLU Izvestaji"},

    {"Razno", command::AdvertText, "Reklamni tekst"},
    {nullptr, command::Graphics, "Grafika"},
    {nullptr, command::AdvertTest, "Test Reklama"},
    {nullptr, command::DisplayTest, "Displej Test"},
    {nullptr, command::InfoPrint, "Info Print"},

    {"Pomoc", command::About, "O Programu"},
    {nullptr, 0, nullptr},
    {nullptr, command::ShowMonitor, "Pokazi Monitor"},
    {nullptr, command::ShowProtocol, "Protokol"},
};

} // namespace

QHash<int, QAction*> buildMainMenu(QMenuBar& menuBar) {
    QHash<int, QAction*> entries;
    QMenu* popup = nullptr;
    for (const Row& row : kMenu) {
        // The row that opens a popup is also its first entry: "Kasa" creates the popup and then
        // goes on to add "Fiskalizacija" to it.
        if (row.popup) {
            popup = menuBar.addMenu(QString::fromLatin1(row.popup));
        }
        if (row.id == 0) {
            popup->addSeparator();
            continue;
        }
        QAction* entry = popup->addAction(QString::fromLatin1(row.text));
        entry->setData(row.id);
        entries.insert(row.id, entry);
    }
    return entries;
}
