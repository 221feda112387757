// Before any Qt header: the virtual register's headers.
#include "SimShell.h"

#include "RequestCount.h"
#include "TestRegistry.h"
#include "monitor/CConnectionMonitorDlg.h"
#include "screens/CProgressUnivDlg.h"
#include "screens/Guard.h"
#include "screens/LongOperation.h"
#include "screens/ShellHooks.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// How the user asks to stop.
enum class Stop { Button, Escape };

QString countShown(const CProgressUnivDlg& progress) {
    return progress.findChild<QLabel*>("countLabel")->text();
}

} // namespace

class LongOperationTest : public QObject {
    Q_OBJECT
private slots:
    // "Prekini" during a step lets that step end and starts no other: the register got exactly the
    // commands before it, and the monitor says where the work stopped.
    void stopsBetweenTwoCommands_data() {
        QTest::addColumn<int>("stop");
        QTest::newRow("Prekini") << int(Stop::Button);
        QTest::newRow("Esc on the progress window") << int(Stop::Escape);
    }
    void stopsBetweenTwoCommands() {
        QFETCH(int, stop);
        SimShell shell;
        CProgressUnivDlg& progress = shell.window->progress();
        const std::size_t mark = shell.mark();
        QStringList seen;
        bool stopped = false;
        try {
            shell.window->longOperation().run(10, [&](int index) {
                seen.append(countShown(progress));
                [&] {
                    QVERIFY(progress.isVisible());
                    QCOMPARE(progress.windowModality(), Qt::ApplicationModal);
                }();
                shell.window->session()->printInfoLine("red", 0);
                if (index == 3) {
                    if (Stop(stop) == Stop::Button) {
                        progress.findChild<QPushButton*>("stopButton")->click();
                    } else {
                        QTest::keyClick(&progress, Qt::Key_Escape);
                    }
                }
                return true;
            });
        } catch (const OperationStopped&) {
            stopped = true;
        }

        QVERIFY(stopped);
        QCOMPARE(seen, QStringList({"0 / 10", "1 / 10", "2 / 10", "3 / 10"}));
        QCOMPARE(countOf(shell.requestsSince(mark), "#l"), std::size_t{4});
        QVERIFY(!progress.isVisible());
        QVERIFY(shell.window->monitor().debugText().startsWith("*** Prekinuto posle 4 / 10 ***"));
        QVERIFY(shell.prompts.prompts.empty());
    }

    // "Prekini" pressed while a command waits for a busy register (not between two commands):
    // the command in flight gets its reply and finishes, and nothing after it is sent.
    void aStopPressedWhileACommandWaitsLetsThatCommandFinish() {
        SimShell shell;
        CProgressUnivDlg& progress = shell.window->progress();
        shell.model().setReportBusyMs(5000); // longer than the 3 s a reply byte may take
        const std::size_t mark = shell.mark();
        bool inFlight = false;
        int pressedInStep = -1;
        std::size_t sentWhenPressed = 0;
        bool finished = false;
        bool stopped = false;
        try {
            shell.window->longOperation().run(10, [&](int index) {
                // Runs from the events the line's wait lets through, while the report waits.
                QTimer::singleShot(0, &progress, [&, index] {
                    if (inFlight) {
                        pressedInStep = index;
                        sentWhenPressed = countOf(shell.requestsSince(mark), "#w");
                        progress.findChild<QPushButton*>("stopButton")->click();
                    }
                });
                inFlight = true;
                shell.window->session()->printInterimReport();
                inFlight = false;
                finished = dravlin::processLastStatus() == 0;
                return true;
            });
        } catch (const OperationStopped&) {
            stopped = true;
        }

        QCOMPARE(pressedInStep, 0);
        QCOMPARE(sentWhenPressed, std::size_t{1});
        QVERIFY(finished);
        QVERIFY(stopped);
        QCOMPARE(countOf(shell.requestsSince(mark), "#w"), std::size_t{1});
        QVERIFY(!progress.isVisible());
        QVERIFY(shell.window->monitor().debugText().startsWith("*** Prekinuto posle 1 / 10 ***"));
        QVERIFY(shell.prompts.prompts.empty());
    }

    void runsToItsEndOrUntilTheWorkEnds_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("lastStep"); // the step that says the work is over; -1 none
        QTest::addColumn<int>("done");
        QTest::addColumn<QString>("lastCount");
        QTest::newRow("known total") << 5 << -1 << 5 << "4 / 5";
        QTest::newRow("ends early by itself") << 5 << 2 << 3 << "2 / 5";
        QTest::newRow("total not known ahead") << 0 << 6 << 7 << "6";
    }
    void runsToItsEndOrUntilTheWorkEnds() {
        QFETCH(int, total);
        QFETCH(int, lastStep);
        QFETCH(int, done);
        QFETCH(QString, lastCount);
        SimShell shell;
        const QString debug = shell.window->monitor().debugText();
        QString count;
        const int ran = shell.window->longOperation().run(total, [&](int index) {
            count = countShown(shell.window->progress());
            return index != lastStep;
        });
        QCOMPARE(ran, done);
        QCOMPARE(count, lastCount);
        QVERIFY(!shell.window->progress().isVisible());
        QCOMPARE(shell.window->progress().windowModality(), Qt::NonModal);
        QCOMPARE(shell.window->monitor().debugText(), debug);
    }

    // A failing step ends the work on the general error path; the window does not stay behind.
    void aFailureClosesTheWindow() {
        SimShell shell;
        const std::size_t mark = shell.mark();
        const bool done = shell.window->screenContext().run(shell.window.get(), [&] {
            shell.window->longOperation().run(10, [&](int index) {
                if (index == 2) {
                    throw dravlin::CommError{dravlin::kErrorTimeout};
                }
                shell.window->session()->printInfoLine("red", 0);
                return true;
            });
        });
        QVERIFY(!done);
        QVERIFY(!shell.window->progress().isVisible());
        QCOMPARE(shell.window->progress().windowModality(), Qt::NonModal);
        QCOMPARE(countOf(shell.requestsSince(mark), "#l"), std::size_t{2});
        QCOMPARE(shell.prompts.prompts.size(), std::size_t{1});
        QVERIFY(shell.prompts.prompts[0].text.contains("kod 10"));
    }

    // The memory read reports percentages itself; "Prekini" ends it before the next chunk, quietly.
    void theMemoryReadStopsBetweenChunks() {
        SimShell shell;
        CProgressUnivDlg& progress = shell.window->progress();
        dravlin::EcrSession& ecr = *shell.window->session();
        const dravlin::ProgressHook progressHook = shell.window->screenContext().hooks().progress;
        ecr.setProgressHook([&progress, progressHook](int value) {
            if (value > 0 && value < 100) { // after the second of five chunks
                progress.findChild<QPushButton*>("stopButton")->click();
            }
            progressHook(value);
        });
        const std::size_t mark = shell.mark();
        bool modalWhileReading = false;
        const bool done = shell.window->screenContext().run(shell.window.get(), [&] {
            std::int32_t size = 0;
            ecr.setMonitorHook([&](const std::string&) {
                modalWhileReading = modalWhileReading || progress.isModal();
            });
            ecr.readMemoryArea(0, size);
        });
        QVERIFY(!done);
        QVERIFY(modalWhileReading);
        QCOMPARE(countOf(shell.requestsSince(mark), "$q"), std::size_t{3}); // size, two chunks
        QVERIFY(!progress.isVisible());
        QVERIFY(shell.window->monitor().debugText().startsWith("*** Prekinuto na 21% ***"));
        QVERIFY(shell.prompts.prompts.empty());

        // Without a stop the next read runs to its end.
        ecr.setProgressHook(progressHook);
        std::int32_t size = 0;
        const std::size_t read = ecr.readMemoryArea(0, size).size();
        QCOMPARE(read, std::size_t{640});
        QVERIFY(!progress.isVisible());
    }
};

REGISTER_TEST(LongOperationTest);
#include "LongOperationTest.moc"
