#include "MainMenu.h"
#include "ShellFixture.h"
#include "TestRegistry.h"
#include "screens/CProgressUnivDlg.h"

#include <QProgressBar>
#include <QTest>

class ProgressTest : public QObject {
    Q_OBJECT
private slots:
    void startsHiddenAtZeroWithoutACloseBox() {
        ShellFixture shell;
        const CProgressUnivDlg& progress = shell.window->progress();
        const auto* bar = progress.findChild<QProgressBar*>("progressBar");
        QCOMPARE(progress.windowTitle(), QStringLiteral("Progres"));
        QVERIFY(!(progress.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(progress.parentWidget() == nullptr);
        QVERIFY(!progress.isVisible());
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->value(), 0);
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
