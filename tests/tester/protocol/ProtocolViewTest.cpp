// Before any Qt header: the simulator's PaperRoll has a member named emit, Qt's keyword macro.
#include "SimulatedLink.h"

#include "FakeClock.h"
#include "FileSizeLimit.h"
#include "Frame.h"
#include "MainMenu.h"
#include "ShellFixture.h"
#include "TestRegistry.h"
#include "Transcript.h"
#include "monitor/CConnectionMonitorDlg.h"
#include "protocol/CProtocolDlg.h"
#include "protocol/ExchangeFormat.h"
#include "protocol/ProtocolLog.h"
#include "protocol/ProtocolPlacement.h"
#include "screens/CProgressUnivDlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

using dravlin::LineDirection;
using dravlin::LineEvent;
using dravlin::wrapFrame;

namespace {

// Feeds one exchange: the request, then the reply 20 ms later.
void exchange(ProtocolLog& log, std::int64_t ms, const std::string& request,
              const std::string& reply) {
    log.take(LineEvent{ms, LineDirection::Sent, wrapFrame(request)});
    log.take(LineEvent{ms + 20, LineDirection::Received, wrapFrame(reply)});
}

QStringList column(const ExchangeModel& model, int column) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) {
        texts << exchangeText(model.shownRow(row), column);
    }
    return texts;
}

} // namespace

class ProtocolViewTest : public QObject {
    Q_OBJECT
private slots:
    void showsDecodedRowsAndFiltersTheRefusals() {
        FakeClock clock;
        ProtocolLog log(clock);
        RecordingPrompts prompts;
        CProtocolDlg view(ScreenContext({}, prompts), log, [] { return QString(); });
        view.show();

        exchange(log, 0, "*t1\nPera\n", "*t");
        exchange(log, 100,
                 "*lHleb\n4550\t2000\t3\x1f"
                 "1\x1f",
                 "*l");
        exchange(log, 200,
                 "*lMleko\n-5\t1000\t3\x1f"
                 "1\x1f",
                 "#Zl\n34\x1f");
        exchange(log, 300, "*e1000\t0\t0\t", "#Ze\n21\x1f");
        exchange(log, 400, "*u", "*U9100\x1f");

        const ExchangeModel& model = log.model();
        QCOMPARE(model.rowCount(), 5);
        const QStringList sale = exchangeTexts(model.shownRow(1));
        QCOMPARE(sale[exchangeColumn::Time], QString("100"));
        QCOMPARE(sale[exchangeColumn::Command], QString("*l sellLine"));
        QCOMPARE(sale[exchangeColumn::Request],
                 QString("Hleb\u21B5 45.50\u2192 2.000\u2192 3\u25AA 1\u25AA"));
        QCOMPARE(sale[exchangeColumn::Duration], QString("20"));
        QCOMPARE(sale[exchangeColumn::Outcome], QString("done"));
        QCOMPARE(exchangeText(model.shownRow(4), exchangeColumn::Reply), QString("91.00\u25AA"));

        view.findChild<QCheckBox*>("problemsCheck")->setChecked(true);
        QCOMPARE(column(model, exchangeColumn::Outcome), (QStringList{"refused 34", "refused 21"}));
        QVERIFY(exchangeText(model.shownRow(0), exchangeColumn::Status).startsWith("34 "));

        // A refusal that comes while filtered shows; an accepted exchange does not.
        exchange(log, 500, "*x", "*x");
        exchange(log, 600, "*x", "#Zx\n7\x1f");
        QCOMPARE(model.rowCount(), 3);

        auto* combo = view.findChild<QComboBox*>("commandCombo");
        combo->setCurrentIndex(combo->findData(QString("*e")));
        QCOMPARE(column(model, exchangeColumn::Command), QStringList{"*e payReceipt"});
        view.findChild<QCheckBox*>("problemsCheck")->setChecked(false);
        combo->setCurrentIndex(0);
        auto* search = view.findChild<QLineEdit*>("searchEdit");
        search->setText("mleko");
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(column(model, exchangeColumn::Sequence), QStringList{"3"});
    }

    // Each keystroke would filter the whole ring: the box takes the text when the typing pauses,
    // or at once on Enter. The rows it keeps are the ones whose texts hold it, case aside.
    void theSearchWaitsForTheTypingToPause() {
        FakeClock clock;
        ProtocolLog log(clock);
        RecordingPrompts prompts;
        CProtocolDlg view(ScreenContext({}, prompts), log, [] { return QString(); });
        view.show();
        exchange(log, 0,
                 "*lHleb\n4550\t1000\t3\x1f"
                 "1\x1f",
                 "*l");
        exchange(log, 100,
                 "*lMleko\n9900\t1000\t3\x1f"
                 "1\x1f",
                 "*l");
        exchange(log, 200, "*u", "*U144\x1f");
        const ExchangeModel& model = log.model();
        auto* search = view.findChild<QLineEdit*>("searchEdit");

        QTest::keyClicks(search, "MLE");
        QCOMPARE(model.rowCount(), 3);
        QTRY_COMPARE(column(model, exchangeColumn::Sequence), QStringList{"2"});

        search->clear();
        QTest::keyClicks(search, "44");
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(column(model, exchangeColumn::Sequence), QStringList{"3"});
        // A row that changes is found by its new texts.
        log.take(LineEvent{300, LineDirection::Sent, wrapFrame("*u")});
        QCOMPARE(model.rowCount(), 1);
        log.take(LineEvent{320, LineDirection::Received, wrapFrame("*U4400\x1f")});
        QCOMPARE(column(model, exchangeColumn::Sequence), (QStringList{"3", "4"}));
        QCOMPARE(model.shownText(1, exchangeColumn::Reply), QString("44.00\u25AA"));
        QCOMPARE(model.shownText(1, exchangeColumn::Outcome), QString("done"));
    }

    // The register answers the poll that its report's reply overtook after the reply: that
    // "ready" is the busy row's last state, and no row of one stray byte follows the report. A
    // row of one byte reads "1 byte".
    void aLongReportIsItsRowAndOneBusyRow() {
        FakeClock clock;
        ProtocolLog log(clock);
        RecordingPrompts prompts;
        CProtocolDlg view(ScreenContext({}, prompts), log, [] { return QString(); });
        const std::string enq(1, '\x05');
        log.take(LineEvent{0, LineDirection::Sent, wrapFrame("#w")});
        log.take(LineEvent{3000, LineDirection::Sent, enq});
        log.take(LineEvent{3001, LineDirection::Received, "\xC1"});
        log.take(LineEvent{4000, LineDirection::Sent, enq});
        log.take(LineEvent{4001, LineDirection::Received, wrapFrame("#w") + "\x41"});
        log.take(LineEvent{5000, LineDirection::Received, "\x41"});
        log.take(LineEvent{5100, LineDirection::Sent, "\xff\xfe"});

        const ExchangeModel& model = log.model();
        QCOMPARE(column(model, exchangeColumn::Command),
                 (QStringList{"#w printInterimReport", "ENQ", "", ""}));
        QCOMPARE(column(model, exchangeColumn::Request), (QStringList{"", "", "41", "FF FE"}));
        QCOMPARE(column(model, exchangeColumn::Reply), (QStringList{"", "41 ready", "", ""}));
        QCOMPARE(column(model, exchangeColumn::Outcome),
                 (QStringList{"done", "busy 1.0 s, 2 polls", "received 1 byte", "sent 2 bytes"}));
    }

    // "$y" reads the logo switch or the advertising one: the filter lists both and keeps both.
    void theCommandFilterNamesEveryOperationOfACode() {
        FakeClock clock;
        ProtocolLog log(clock);
        RecordingPrompts prompts;
        CProtocolDlg view(ScreenContext({}, prompts), log, [] { return QString(); });
        exchange(log, 0, "$y1\x1f", "$Y1\x1f");
        exchange(log, 100, "$y2\x1f", "$Y0\x1f");
        exchange(log, 200, "$c", "$C26\x1f");
        auto* combo = view.findChild<QComboBox*>("commandCombo");
        const struct {
            const char* code;
            const char* shown;
        } codes[] = {{"$y", "$y readLogoEnabled / readAdvertEnabled"},
                     {"#y", "#y setLogoEnabled / setAdvertEnabled"},
                     {"$q", "$q memoryAreaSize / readMemoryArea"},
                     {"$c", "$c readClock"}};
        for (const auto& code : codes) {
            QCOMPARE(combo->itemText(combo->findData(QString(code.code))), QString(code.shown));
        }
        combo->setCurrentIndex(combo->findData(QString("$y")));
        QCOMPARE(column(log.model(), exchangeColumn::Command),
                 (QStringList{"$y readLogoEnabled", "$y readAdvertEnabled"}));
    }

    void keepsABoundedRingOverAHundredThousandExchanges() {
        FakeClock clock;
        ProtocolLog log(clock);
        RecordingPrompts prompts;
        CProtocolDlg view(ScreenContext({}, prompts), log, [] { return QString(); });
        view.show();
        constexpr int kExchanges = 120000;
        for (int i = 0; i < kExchanges; ++i) {
            exchange(log, i * 30, "*u", i % 1000 == 0 ? "#Zu\n5\x1f" : "*U100\x1f");
            if (i % 5000 == 0) {
                QCoreApplication::processEvents();
            }
        }
        const ExchangeModel& model = log.model();
        QVERIFY(model.keptRows() <= ExchangeModel::kRowLimit);
        QVERIFY(model.keptRows() >= ExchangeModel::kRowLimit - ExchangeModel::kRowLimit / 100);
        QCOMPARE(exchangeText(model.shownRow(model.rowCount() - 1), exchangeColumn::Sequence),
                 QString::number(kExchanges));
        // Refusals among the kept rows only: one in a thousand.
        view.findChild<QCheckBox*>("problemsCheck")->setChecked(true);
        QCOMPARE(model.rowCount(), 100);
    }

    void savesWhatItShowsAsTextAndCsv() {
        FakeClock clock;
        ProtocolLog log(clock);
        RecordingPrompts prompts;
        CProtocolDlg view(ScreenContext({}, prompts), log, [] { return QString(); });
        exchange(log, 0, "#uAB,\"1\"\n", "*q");
        exchange(log, 10, "$c",
                 "$C26\x1f"
                 "12\x1f"
                 "16\x1f"
                 "9\x1f"
                 "5\x1f");

        QTemporaryDir folder;
        const QString csvPath = folder.filePath("p.csv");
        const QString textPath = folder.filePath("p.txt");
        prompts.fileAnswers = {csvPath, textPath};
        view.saveShown(true);
        view.saveShown(false);

        QFile csv(csvPath);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(csv.readAll()).split("\r\n");
        QCOMPARE(lines[0],
                 QString("Vreme (ms),Br.,Komanda,Zahtev,Odgovor,Status,Trajanje (ms),Ishod"));
        // A field with a comma or quote is quoted, its quotes doubled.
        QVERIFY2(lines[1].startsWith("0,1,#u writeFiscalMemoryId,\"AB,\"\"1\"\"\u21B5\","),
                 qPrintable(lines[1]));
        QVERIFY2(lines[1].endsWith(",link error 16: Sync Error!"), qPrintable(lines[1]));
        QCOMPARE(lines.size(), 4); // two rows and the empty text after the last CR LF

        QFile text(textPath);
        QVERIFY(text.open(QIODevice::ReadOnly));
        const QStringList rows = QString::fromUtf8(text.readAll()).split('\n');
        QVERIFY(rows[0].startsWith("Vreme (ms)  Br."));
        QVERIFY2(rows[2].contains("$c readClock") && rows[2].endsWith("done"), qPrintable(rows[2]));
        // Columns line up: each row's command starts where the header's does.
        QCOMPARE(rows[2].indexOf("$c"), rows[0].indexOf("Komanda"));
    }

    // A save that fails part-way, as on a full disk, leaves the file that was there whole and
    // tells the user why.
    void aFailedSaveLeavesTheOldFileWholeAndSaysWhy_data() {
        QTest::addColumn<bool>("csv");
        QTest::newRow("text") << false;
        QTest::newRow("CSV") << true;
    }
    void aFailedSaveLeavesTheOldFileWholeAndSaysWhy() {
        QFETCH(bool, csv);
        FakeClock clock;
        ProtocolLog log(clock);
        RecordingPrompts prompts;
        CProtocolDlg view(ScreenContext({}, prompts), log, [] { return QString(); });
        exchange(log, 0, "$c",
                 "$C26\x1f"
                 "12\x1f"
                 "16\x1f"
                 "9\x1f"
                 "5\x1f");

        QTemporaryDir folder;
        const QString path = folder.filePath(csv ? "p.csv" : "p.txt");
        const QByteArray old("stari protokol\r\n");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(old), old.size());
        }
        prompts.fileAnswers = {path};
        {
            const FileSizeLimit limit(8);
            QVERIFY(limit.active());
            view.saveShown(csv);
        }

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{csv ? "p.csv" : "p.txt"});
        QCOMPARE(prompts.prompts.size(), std::size_t{2});
        QCOMPARE(prompts.prompts[1].kind, RecordingPrompts::Kind::Warning);
        const QString& said = prompts.prompts[1].text;
        QVERIFY2(said.startsWith("Podaci nisu snimljeni u fajl " + path + ": "), qPrintable(said));
        QVERIFY2(said.endsWith(". Fajl na disku nije menjan."), qPrintable(said));
        QVERIFY2(!said.contains("Unknown error"), qPrintable(said));
    }

    void recordsTheLineWhileTheToggleIsOn() {
        FakeClock clock;
        ProtocolLog log(clock);
        RecordingPrompts prompts;
        CProtocolDlg view(ScreenContext({}, prompts), log, [] { return QString("COM1 (x)"); });
        QTemporaryDir folder;
        const QString path = folder.filePath("linija.txt");
        auto* record = view.findChild<QPushButton*>("recordButton");

        exchange(log, 0, "$c", "$C1\x1f");
        prompts.fileAnswers = {path};
        record->click();
        QVERIFY(record->isChecked());
        exchange(log, 10, "*u", "*U5\x1f");
        record->click();
        QVERIFY(!record->isChecked());
        exchange(log, 20, "*x", "*x");

        std::ifstream in(QFile::encodeName(path).toStdString());
        const dravlin::TranscriptContent content = dravlin::readTranscript(in);
        QCOMPARE(QString::fromStdString(content.error), QString());
        QCOMPARE(int(content.events.size()), 2);
        QCOMPARE(content.events[0].bytes, wrapFrame("*u"));
        QCOMPARE(content.events[1].ms, std::int64_t{30});

        // Cancelled: nothing starts. A folder that is not there: said, nothing starts.
        record->click();
        QVERIFY(!record->isChecked());
        prompts.fileAnswers = {folder.filePath("nema/linija.txt")};
        record->click();
        QVERIFY(!record->isChecked());
        QVERIFY(prompts.prompts.back().text.startsWith("Snimanje nije pocelo: "));
    }

    // A screen blocks the menus while it is open; the monitor's "Protokol" still opens the view,
    // and so does Ctrl+P from the main window.
    void opensFromTheMonitorWhileAScreenIsOpen() {
        ShellFixture shell;
        QCOMPARE(shell.window->commandAction(command::ShowProtocol)->shortcut(),
                 QKeySequence("Ctrl+P"));
        bool shownDuringTheScreen = false;
        shell.onScreen = [&](QDialog&) {
            auto* button = shell.window->monitor().findChild<QPushButton*>("protocolButton");
            button->click();
            shownDuringTheScreen = shell.window->protocolView().isVisible();
            return int(QDialog::Rejected);
        };
        shell.choose(command::About);
        QVERIFY(shownDuringTheScreen);
        // Closed, it comes back where the user left it.
        CProtocolDlg& view = shell.window->protocolView();
        view.hide();
        view.move(40, 30);
        shell.window->monitor().findChild<QPushButton*>("protocolButton")->click();
        QVERIFY(view.isVisible());
        QCOMPARE(view.pos(), QPoint(40, 30));
    }

    // Ctrl+P from a modal screen that has the focus, and from the progress window of a long
    // operation, where the menu's shortcut is blocked.
    void ctrlPOpensTheViewFromAnyWindow() {
        ShellFixture shell;
        CProtocolDlg& view = shell.window->protocolView();
        QDialog screen;
        screen.setWindowModality(Qt::ApplicationModal);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTest::keyClick(&screen, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(view.isVisible());
        screen.hide();
        view.hide();

        QWidget* progressWindow = &shell.window->progress();
        progressWindow->setWindowModality(Qt::ApplicationModal);
        progressWindow->show();
        QTest::keyClick(progressWindow, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(view.isVisible());
        progressWindow->hide();
        // The button's own promise, checked against what it does: it names the one place it
        // does not work.
        const QString tip =
            shell.window->monitor().findChild<QPushButton*>("protocolButton")->toolTip();
        QVERIFY(tip.contains("Ctrl+P") && tip.contains("dugme ne radi dok traje duga operacija"));
    }

    // Right of the monitor and the main window, else below them, else left of them, else above;
    // never off the screen, never over the main window while there is room beside it.
    void opensBesideTheMonitor_data() {
        QTest::addColumn<QRect>("monitor");
        QTest::addColumn<QRect>("mainWindow");
        QTest::addColumn<QRect>("room");
        QTest::addColumn<QRect>("place");
        const QRect none;
        QTest::newRow("right, wide screen")
            << QRect(700, 200, 600, 560) << none << QRect(0, 0, 2700, 1400)
            << QRect(1312, 200, 1280, 600);
        QTest::newRow("right, narrowed to the screen")
            << QRect(700, 200, 600, 560) << none << QRect(0, 0, 1920, 1040)
            << QRect(1312, 200, 608, 600);
        QTest::newRow("right, moved up to keep its height")
            << QRect(700, 700, 600, 300) << none << QRect(0, 0, 1920, 1040)
            << QRect(1312, 440, 608, 600);
        QTest::newRow("below") << QRect(1300, 0, 600, 500) << none << QRect(0, 0, 1920, 1080)
                               << QRect(640, 512, 1280, 568);
        QTest::newRow("left") << QRect(1300, 200, 600, 800) << none << QRect(0, 0, 1920, 1040)
                              << QRect(8, 200, 1280, 600);
        QTest::newRow("left of the main window, not over it")
            << QRect(1300, 200, 600, 800) << QRect(700, 200, 588, 560) << QRect(0, 0, 1920, 1040)
            << QRect(0, 200, 688, 600);
        QTest::newRow("left of the monitor, above the main window")
            << QRect(700, 700, 600, 300) << QRect(100, 700, 588, 300) << QRect(0, 0, 1300, 1000)
            << QRect(0, 88, 688, 600);
        QTest::newRow("above both") << QRect(100, 700, 1100, 300) << QRect(0, 700, 88, 300)
                                    << QRect(0, 0, 1300, 1000) << QRect(20, 88, 1280, 600);
        QTest::newRow("a small screen")
            << QRect(200, 0, 600, 600) << none << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 600);
    }
    void opensBesideTheMonitor() {
        QFETCH(QRect, monitor);
        QFETCH(QRect, mainWindow);
        QFETCH(QRect, room);
        QFETCH(QRect, place);
        const QList<QRect> others = mainWindow.isNull() ? QList<QRect>{} : QList<QRect>{mainWindow};
        QCOMPARE(protocolPlace(monitor, others, room, QSize(1280, 600)), place);
    }

    // The program's own windows as they first stand on two common screens: on 1920x1080 and on
    // 1366x768 the view opens clear of the main window and the monitor (under the main window,
    // left of the monitor); on a 1024x600 netbook, where they leave no room, it covers the least
    // any place of its size could.
    void firstPlacementWithTheRealWindows_data() {
        QTest::addColumn<QRect>("room");
        QTest::addColumn<bool>("roomBeside");
        QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1080) << true;
        QTest::newRow("1366x768") << QRect(0, 0, 1366, 768) << true;
        QTest::newRow("1024x600") << QRect(0, 0, 1024, 600) << false;
    }
    void firstPlacementWithTheRealWindows() {
        QFETCH(QRect, room);
        QFETCH(bool, roomBeside);
        ShellFixture shell;
        shell.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(shell.window.get()));
        const QSize decoration = QSize(2, 30); // a window manager's frame around each dialog
        const QSize mainSize = shell.window->frameGeometry().size() + decoration;
        const QSize monitorSize = shell.window->monitor().size() + decoration;
        const QSize wanted = shell.window->protocolView().size() + decoration;
        QVERIFY2(
            mainSize.width() > 200 && monitorSize.width() > 400,
            qPrintable(QStringLiteral("%1 %2").arg(mainSize.width()).arg(monitorSize.width())));

        const auto [mainWindow, monitor] =
            shellPlaces(QRect(QPoint(0, 0), mainSize), monitorSize, room);
        QVERIFY(!mainWindow.intersects(monitor));
        CProtocolDlg& view = shell.window->protocolView();
        const QRect place =
            protocolPlace(monitor, {mainWindow}, room, wanted, view.minimumSizeHint() + decoration);
        QVERIFY(room.contains(place));
        const QList<QRect> windows{mainWindow, monitor};
        if (roomBeside) {
            QVERIFY2(!place.intersects(mainWindow) && !place.intersects(monitor),
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(place.x())
                                    .arg(place.y())
                                    .arg(place.width())
                                    .arg(place.height())));
            // The view takes that size as it is, and its search box keeps a usable width.
            view.resize(place.size() - decoration);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            QCOMPARE(view.size(), place.size() - decoration);
            QVERIFY2(
                view.findChild<QLineEdit*>("searchEdit")->width() >= 200,
                qPrintable(QString::number(view.findChild<QLineEdit*>("searchEdit")->width())));
            return;
        }
        // The oracle: every place of that size on the screen, pixel by pixel.
        QCOMPARE(place.size(), wanted.boundedTo(room.size()));
        qint64 least = coveredArea(place, windows);
        for (int y = room.top(); y + place.height() <= room.bottom() + 1; ++y) {
            for (int x = room.left(); x + place.width() <= room.right() + 1; ++x) {
                least = std::min(least, coveredArea(QRect(QPoint(x, y), place.size()), windows));
            }
        }
        QCOMPARE(coveredArea(place, windows), least);
        QVERIFY(least > 0);
    }

    void opensFromTheMenuAndFollowsTheShellsLine() {
        ShellFixture shell([](const dravlin::PortSettings&) {
            auto link = std::make_unique<dravlin::sim::SimulatedLink>();
            link->setInstantTimeouts(true);
            return link;
        });
        // The new entry closes "Pomoc"; everything before it stays as it was.
        const QList<QAction*> help =
            shell.window->menuBar().actions()[menuPosition::Help]->menu()->actions();
        QCOMPARE(help.last()->text(), QString("Protokol"));
        QCOMPARE(help.last()->data().toInt(), int(command::ShowProtocol));
        QCOMPARE(help[help.size() - 2]->text(), QString("Pokazi Monitor"));

        shell.choose(command::ShowProtocol);
        QVERIFY(shell.window->protocolView().isVisible());
        shell.choose(command::Connect);
        shell.window->session()->readClock();
        CConnectionMonitorDlg& monitor = shell.window->monitor();
        QTest::keyClicks(monitor.findChild<QLineEdit*>("commandEdit"), "$c");
        QTest::mouseClick(monitor.findChild<QPushButton*>("sendButton"), Qt::LeftButton);

        const ExchangeModel& model = shell.window->protocolLog().model();
        QCOMPARE(column(model, exchangeColumn::Command),
                 (QStringList{"ENQ", "$c readClock", "$c readClock"}));
        QCOMPARE(column(model, exchangeColumn::Outcome),
                 (QStringList{"1 poll", "done", "raw, done"}));
    }
};

REGISTER_TEST(ProtocolViewTest);
#include "ProtocolViewTest.moc"
