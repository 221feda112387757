#include "MainMenu.h"
#include "ShellFixture.h"
#include "TestRegistry.h"
#include "screens/CProgressUnivDlg.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTest>

class ProgressTest : public QObject {
    Q_OBJECT
private slots:
    void startsHiddenAtZeroWithoutACloseBox() {
        ShellFixture shell;
        const CProgressUnivDlg& progress = shell.window->progress();
        const auto* bar = progress.findChild<QProgressBar*>("progressBar");
        QCOMPARE(progress.windowTitle(), QStringLiteral("Progres"));
        // Without the customize hint a window manager draws its default frame, close box and all.
        const Qt::WindowFlags flags = progress.windowFlags();
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        for (const Qt::WindowType hint :
             {Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
              Qt::WindowMaximizeButtonHint}) {
            QVERIFY2(!flags.testFlag(hint), qPrintable(QString::number(hint, 16)));
        }
        QVERIFY(progress.parentWidget() == nullptr);
        QVERIFY(!progress.isVisible());
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->value(), 0);
    }

    // Where a window manager draws a close box anyway, closing asks the operation to stop, as
    // "Prekini" does, and the window stays until the operation ends.
    void closingTheWindowIsAStopRequest() {
        ShellFixture shell;
        CProgressUnivDlg& progress = shell.window->progress();
        progress.clearStop();
        progress.onProgress(-1);
        QVERIFY(progress.isVisible());
        QVERIFY(!progress.stopRequested());
        QVERIFY(!progress.close());
        QVERIFY(progress.stopRequested());
        QVERIFY(progress.isVisible());
        progress.onProgress(100);
        QVERIFY(!progress.isVisible());
    }

    // "Prekini" is taken at once, and the window says so while the command in progress ends; the
    // next operation starts with the button as it was.
    void aStopShowsAtOnceThatItWasTaken() {
        ShellFixture shell;
        CProgressUnivDlg& progress = shell.window->progress();
        progress.clearStop();
        progress.onProgress(-1);
        auto* stop = progress.findChild<QPushButton*>("stopButton");
        QCOMPARE(stop->text(), QString("Prekini"));
        QVERIFY(stop->isEnabled());
        stop->click();
        QVERIFY(progress.stopRequested());
        QCOMPARE(stop->text(), QString("Prekida se..."));
        QVERIFY(!stop->isEnabled());
        progress.onProgress(100);
        progress.clearStop();
        QCOMPARE(stop->text(), QString("Prekini"));
        QVERIFY(stop->isEnabled());
    }

    // Steps as the memory read reports them, through the session's progress hook.
    void followsTheSessionsReports() {
        ShellFixture shell;
        shell.choose(command::Connect);
        const CProgressUnivDlg& progress = shell.window->progress();
        const auto* bar = progress.findChild<QProgressBar*>("progressBar");
        struct Step {
            int report;
            bool visible;
            int value;
        };
        const Step steps[] = {{-1, true, 0},     {25, true, 25},  {40, true, 40},
                              {100, false, 100}, {-1, true, 100}, {10, true, 10}};
        for (const Step& step : steps) {
            shell.window->session()->notifyProgress(step.report);
            QCOMPARE(progress.isVisible(), step.visible);
            QCOMPARE(bar->value(), step.value);
        }
    }
};

REGISTER_TEST(ProgressTest);
#include "ProgressTest.moc"
