#pragma once

#include <QHash>

class QAction;
class QMenuBar;

// Command ids of the main window's menu entries; every entry carries its id.
namespace command {
enum : int {
    Connect = 32772, // "Povezi"
    ConnectionSettings = 32776,
    LineTest = 32797,
    Fiscalization = 32775,
    TaxRates = 32781,
    Reports = 32782,
    Clock = 32780,
    FiscalHeader = 32779,
    ReadTotalizers = 32800,
    ReadMemory = 32786,
    Sale = 32783,
    SaleFromDatabase = 32796,
    StartTransaction = 32799,
    ArticleList = 32771,
    DeleteArticle = 32785,
    DeleteAllArticles = 32788,
    ArticleReports = 32795,
    AdvertText = 32787,
    Graphics = 32793,
    AdvertTest = 32794,
    DisplayTest = 32798,
    InfoPrint = 32801,
    About = 32774,
    ShowMonitor = 32777,
    ShowProtocol = 32802, // "Protokol", beside the monitor
};
} // namespace command

// Top-level entries by position; the shell greys and enables them by position, never by id.
namespace menuPosition {
enum : int { Connection = 0, Register = 1, Articles = 2, Misc = 3, Help = 4 };
}

// Fills the menu bar with the whole menu: popups, entries and separators in their order. Every
// entry carries its command id as data; returns the entries by id.
QHash<int, QAction*> buildMainMenu(QMenuBar& menuBar);
