/*
 * Follows the port and speed chosen in the settings screen to the places where they take effect.
 * Two tests use a shell with a fake register and compare the window's indexes and the settings the
 * link factory was given. The third puts the real port factory on one end of a pseudo-terminal and
 * reads the line test's bytes from the other. The screens are worked from the onScreen callback,
 * which must be set before the menu command that opens them.
 */
#include "ComPort.h"
#include "MainMenu.h"
#include "PtyPair.h"
#include "ShellFixture.h"
#include "TestRegistry.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

// "Podesavanja" and "Test Konekcije": what reaches the link factory and the line.
class ConnectionTest : public QObject {
    Q_OBJECT
private slots:
    // Done here and not at the end of the line test, because a failed check returns from the test
    // early and would leave the variable set for the next one.
    void cleanup() { qunsetenv("DRAVLIN_COM3"); }

    void settingsReachTheNextLink_data() {
        QTest::addColumn<int>("choosePort");
        QTest::addColumn<int>("chooseSpeed");
        QTest::addColumn<QString>("button"); // empty: the close box
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("baudRate");
        // The combo boxes count from 0 and the ports from 1: index 2 is COM3. Speed index 0 is
        // 9600 and 1 is 19200.
        QTest::newRow("OK, COM3 at 9600") << 2 << 0 << "okButton" << 3 << 9600;
        QTest::newRow("OK, COM8 at 19200") << 7 << 1 << "okButton" << 8 << 19200;
        // The choices are changed before cancelling, so a screen that applied them anyway would
        // give COM3 at 9600 here.
        QTest::newRow("Cancel keeps COM1 at 19200") << 2 << 0 << "cancelButton" << 1 << 19200;
        QTest::newRow("close box keeps COM1 at 19200") << 2 << 0 << "" << 1 << 19200;
    }
    void settingsReachTheNextLink() {
        QFETCH(int, choosePort);
        QFETCH(int, chooseSpeed);
        QFETCH(QString, button);
        QFETCH(int, port);
        QFETCH(int, baudRate);
        ShellFixture shell;
        shell.onScreen = [&](QDialog& screen) {
            screen.findChild<QComboBox*>("portCombo")->setCurrentIndex(choosePort);
            screen.findChild<QComboBox*>("speedCombo")->setCurrentIndex(chooseSpeed);
            if (button.isEmpty()) {
                // QDialog turns a close into a rejection only while it is visible, so the screen
                // is shown first.
                screen.show();
                screen.close();
            } else {
                screen.findChild<QPushButton*>(button)->click();
            }
            return screen.result();
        };
        shell.choose(command::ConnectionSettings);
        QCOMPARE(shell.screensOpened, QStringList{"Podesavanja konekcije"});
        QCOMPARE(shell.window->portIndex(), port - 1);
        QCOMPARE(shell.window->speedIndex(), baudRate == 9600 ? 0 : 1);

        shell.choose(command::Connect);
        const dravlin::PortSettings expected(port, baudRate, 8, 0, 0, 0, 0);
        // Exactly one link was asked for, by Connect; the settings screen opened none.
        QCOMPARE(shell.fakeRegister.settingsSeen.size(), std::size_t{1});
        QVERIFY(shell.fakeRegister.settingsSeen[0] == expected);
        QVERIFY(shell.window->linkSettings() == expected);
    }

    // One screen object for the whole run, opened on the values in use.
    void settingsScreenOpensOnTheCurrentChoice() {
        ShellFixture shell;
        std::vector<QDialog*> screens;
        std::vector<std::pair<int, int>> shown;
        shell.onScreen = [&](QDialog& screen) {
            screens.push_back(&screen);
            auto* portCombo = screen.findChild<QComboBox*>("portCombo");
            auto* speedCombo = screen.findChild<QComboBox*>("speedCombo");
            shown.emplace_back(portCombo->currentIndex(), speedCombo->currentIndex());
            const bool first = screens.size() == 1;
            // The first opening picks COM6 at 9600 and accepts. Later ones pick COM2 at 19200 and
            // cancel, which must leave no trace.
            portCombo->setCurrentIndex(first ? 5 : 1);
            speedCombo->setCurrentIndex(first ? 0 : 1);
            screen.findChild<QPushButton*>(first ? "okButton" : "cancelButton")->click();
            return screen.result();
        };
        shell.choose(command::ConnectionSettings);
        shell.choose(command::ConnectionSettings);
        shell.choose(command::ConnectionSettings);
        // The first pair is the starting COM1 at 19200. The second is what OK stored, and the
        // third equals it because the second opening was cancelled.
        QCOMPARE(shown, (std::vector<std::pair<int, int>>{{0, 1}, {5, 0}, {5, 0}}));
        QVERIFY(screens[0] == screens[1] && screens[1] == screens[2]);
    }

    // The bytes are read back on the far end of a real pseudo-terminal behind the real port.
    void lineTestPoursEveryByteAfterTheMessage() {
        PtyPair pty;
        // Held open so that the far end keeps its data when the tester closes its side.
        const int spareSlave = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        QVERIFY(spareSlave >= 0);
        // Maps COM3 to the pseudo-terminal, which is why the screen below picks index 2.
        qputenv("DRAVLIN_COM3", QByteArray::fromStdString(pty.slavePath()));

        ShellFixture shell(CTesterMainDlg::comPortFactory());
        shell.onScreen = [](QDialog& screen) {
            screen.findChild<QComboBox*>("portCombo")->setCurrentIndex(2);
            screen.findChild<QPushButton*>("okButton")->click();
            return screen.result();
        };
        shell.choose(command::ConnectionSettings);
        // The starting text can only be replaced by the callback, so the later comparison with an
        // empty string also fails if the prompt never opened.
        std::string beforeClosing = "not asked";
        // Reads the far end while the prompt is still up: no byte may arrive before the user has
        // closed it.
        shell.prompts.whileOpen = [&](const RecordingPrompts::Prompt&) {
            beforeClosing = pty.receive(1, 100);
        };

        shell.choose(command::LineTest);

        QCOMPARE(shell.prompts.prompts.size(), std::size_t{1});
        QCOMPARE(shell.prompts.prompts[0].text,
                 QStringLiteral("Prebacite kasu u pregled transmisije (meni 3.7)."));
        QCOMPARE(shell.prompts.prompts[0].caption, QStringLiteral("Trelvanda"));
        QCOMPARE(beforeClosing, std::string());

        std::string expected;
        // The counter is an int because an unsigned char could never exceed 0xFF and the loop
        // would not end.
        for (int value = 0; value <= 0xFF; ++value) {
            expected.push_back(static_cast<char>(value));
        }
        // All 256 values in ascending order. A line that processed its output would alter some of
        // them, for example by sending 0x0A as CR LF.
        QCOMPARE(pty.receive(256), expected);
        QCOMPARE(pty.receive(1, 100), std::string()); // and nothing after them
        QVERIFY(shell.window->session() == nullptr);  // a link of its own
        ::close(spareSlave);
    }
};

REGISTER_TEST(ConnectionTest);
#include "ConnectionTest.moc"
