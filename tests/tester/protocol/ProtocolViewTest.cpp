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
        view.findChild<QLineEdit*>("searchEdit")->setText("mleko");
        QCOMPARE(column(model, exchangeColumn::Sequence), QStringList{"3"});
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
