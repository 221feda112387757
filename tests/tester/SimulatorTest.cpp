// Before any Qt header: the simulator's PaperRoll has a member named emit, Qt's keyword macro.
#include "SimulatedLink.h"

#include "MainMenu.h"
#include "ShellFixture.h"
#include "TestRegistry.h"
#include "monitor/CConnectionMonitorDlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The shell against the virtual register in the same process: log-on, a raw command from the
// monitor and a command of the session, with what the engineer reads in the monitor.
class SimulatorTest : public QObject {
    Q_OBJECT
private slots:
    void logsOnAndTracesTheExchanges() {
        dravlin::sim::SimulatedLink* line = nullptr;
        ShellFixture shell([&line](const dravlin::PortSettings&) {
            auto link = std::make_unique<dravlin::sim::SimulatedLink>();
            link->setInstantTimeouts(true);
            line = link.get();
            return link;
        });
        shell.choose(command::Connect);
        QVERIFY(shell.window->isConnected());
        QCOMPARE(shell.popupsEnabled(), ShellFixture::loggedOn());

        CConnectionMonitorDlg& monitor = shell.window->monitor();
        QTest::keyClicks(monitor.findChild<QLineEdit*>("commandEdit"), "$c");
        QTest::mouseClick(monitor.findChild<QPushButton*>("sendButton"), Qt::LeftButton);
        QVERIFY(shell.prompts.prompts.empty());
        QVERIFY2(monitor.debugText().startsWith("$C"), qPrintable(monitor.debugText()));

        shell.window->session()->readClock();
        QVERIFY(monitor.debugText().startsWith("Operacija je uspesna\r\n$C"));
        QVERIFY(line->isOpen());
    }
};

REGISTER_TEST(SimulatorTest);
#include "SimulatorTest.moc"
