// Before any Qt header: the virtual register's headers.
#include "SimShell.h"

#include "ScreenControls.h"
#include "TestRegistry.h"
#include "monitor/CConnectionMonitorDlg.h"
#include "screens/CProgressUnivDlg.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Opens "Izvestaji" and runs the steps inside.
void openReports(SimShell& shell, const std::function<void(QDialog&)>& steps) {
    // The screen's own result is returned, so a click on OK inside the steps counts as OK, and the
    // dates are then kept.
    shell.onScreen = [&steps](QDialog& screen) {
        steps(screen);
        return screen.result();
    };
    shell.choose(command::Reports);
    shell.onScreen = {};
}

// The codes of the requests, "$c", "#z", ...
QStringList codes(const QStringList& requests) {
    QStringList result;
    for (const QString& request : requests) {
        // Cuts the parameters, such as the clock values that change from run to run, and leaves
        // the two characters of the code.
        result.append(request.left(2));
    }
    return result;
}

} // namespace

class CReportsDlgTest : public QObject {
    Q_OBJECT
private slots:
    void periodicReportsSendTheDatesAsChosen_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("sent");
        // The first field is 1 for the fiscal report and 0 for the non-fiscal one. Then come the
        // first and the last day as year, month and day, the year counted from 2000: 2005 goes as
        // 5.
        QTest::newRow("fiscal, 2005")
            << "periodicButton" << QDate(2005, 1, 1) << QDate(2005, 12, 31)
            << "#o1\x1F"
               "5\x1F"
               "1\x1F"
               "1\x1F"
               "5\x1F"
               "12\x1F"
               "31\x1F";
        QTest::newRow("non-fiscal, 2005")
            << "nonFiscalButton" << QDate(2005, 1, 1) << QDate(2005, 12, 31)
            << "#o0\x1F"
               "5\x1F"
               "1\x1F"
               "1\x1F"
               "5\x1F"
               "12\x1F"
               "31\x1F";
        // The days are neither swapped nor refused: 2 June goes first and 1 June second, just as
        // they were chosen.
        QTest::newRow("first day after the last, unchanged")
            << "periodicButton" << QDate(2010, 6, 2) << QDate(2010, 6, 1)
            << "#o1\x1F"
               "10\x1F"
               "6\x1F"
               "2\x1F"
               "10\x1F"
               "6\x1F"
               "1\x1F";
    }
    void periodicReportsSendTheDatesAsChosen() {
        QFETCH(QString, button);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, sent);
        SimShell shell;
        const std::size_t mark = shell.mark();
        openReports(shell, [&](QDialog& screen) {
            screen.findChild<QDateEdit*>("fromEdit")->setDate(from);
            screen.findChild<QDateEdit*>("toEdit")->setDate(to);
            click(screen, qPrintable(button));
        });
        QCOMPARE(shell.requestTextsSince(mark), QStringList{sent});
        QVERIFY(shell.prompts.prompts.empty());
    }

    void theDailyReportCarriesTheClockJustRead() {
        SimShell shell;
        const std::size_t mark = shell.mark();
        openReports(shell, [](QDialog& screen) {
            click(screen, "dailyButton");
            click(screen, "interimButton");
        });
        // The daily report reads the clock first; the interim one follows without a read of its
        // own.
        QCOMPARE(codes(shell.requestTextsSince(mark)), QStringList({"$c", "#z", "#w"}));
        // Of the two reports only the daily one leaves a record in the fiscal memory.
        QCOMPARE(shell.model().fiscalMemory().records.size(), std::size_t{1});
    }

    // Fifty rounds of clock read and daily report, each followed by half a second that passes in
    // virtual time here.
    void fiftyDailyReportsAlternateWithClockReads() {
        SimShell shell;
        const std::size_t mark = shell.mark();
        // paused is a running total, so only the difference belongs to this run.
        const std::int64_t pausedBefore = shell.clock.paused;
        openReports(shell, [](QDialog& screen) { click(screen, "fiftyButton"); });
        QStringList expected;
        for (int round = 0; round < 50; ++round) {
            // One clock read and one report per round, 100 codes in all; a read made once for the
            // whole run would not match.
            expected << "$c"
                     << "#z";
        }
        QCOMPARE(codes(shell.requestTextsSince(mark)), expected);
        // 50 pauses of 500 ms make 25000 ms. The comparison allows for more, in case something
        // else paused too.
        QVERIFY(shell.clock.paused - pausedBefore >= 50 * 500);
        QCOMPARE(shell.model().fiscalMemory().records.size(), std::size_t{50});
        QVERIFY(!shell.window->progress().isVisible());
    }

    // "Prekini" during the third report ends the run there: exactly three reports made.
    void prekiniEndsTheRunBetweenTwoRounds() {
        SimShell shell;
        int replies = 0;
        QString countDuringThird;
        shell.window->session()->setStatusHook([&](const std::string&) {
            // Each round brings two replies, clock and report, so the sixth belongs to the report
            // of round three.
            if (++replies == 6) {
                // Read at this moment because the count moves on: two rounds are complete while
                // the third is still running, hence "2 / 50".
                countDuringThird =
                    shell.window->progress().findChild<QLabel*>("countLabel")->text();
                shell.window->progress().findChild<QPushButton*>("stopButton")->click();
            }
        });
        openReports(shell, [](QDialog& screen) { click(screen, "fiftyButton"); });
        // The report under way when the stop is pressed is still finished and recorded; the run
        // ends before a fourth begins.
        QCOMPARE(shell.model().fiscalMemory().records.size(), std::size_t{3});
        QCOMPARE(countDuringThird, QStringLiteral("2 / 50"));
        // The closing line therefore says 3, one more than the label showed at the time of the
        // click.
        QVERIFY(shell.window->monitor().debugText().startsWith("*** Prekinuto posle 3 / 50 ***"));
    }

    // The dates start at today's and keep what OK took.
    void theDatesStartTodayAndKeepWhatOkTook() {
        SimShell shell;
        QList<QDate> seen;
        openReports(shell, [&](QDialog& screen) {
            seen.append(screen.findChild<QDateEdit*>("fromEdit")->date());
            // Only the first day is changed before OK, so the last day should still be today's at
            // the second opening.
            screen.findChild<QDateEdit*>("fromEdit")->setDate(QDate(2020, 2, 29));
            click(screen, "okButton");
        });
        openReports(shell, [&](QDialog& screen) {
            seen.append(screen.findChild<QDateEdit*>("fromEdit")->date());
            seen.append(screen.findChild<QDateEdit*>("toEdit")->date());
        });
        // In order: the first day at the first opening, then the first and the last day at the
        // second.
        QCOMPARE(seen,
                 QList<QDate>({QDate::currentDate(), QDate(2020, 2, 29), QDate::currentDate()}));
    }
};

REGISTER_TEST(CReportsDlgTest);
#include "CReportsDlgTest.moc"
