#include "MainMenu.h"
#include "ShellFixture.h"
#include "SimulatorProcess.h"
#include "TestRegistry.h"
#include "monitor/CConnectionMonitorDlg.h"
#include "protocol/ExchangeFormat.h"
#include "protocol/ExchangeModel.h"
#include "protocol/ProtocolLog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// The register comes back under another device name: the user picks it in "Podesavanja" and
// "Povezi" reaches it, with no restart and no variable set.
class ReconnectTest : public QObject {
    Q_OBJECT
private slots:
    void aNewEmulatorIsReachedThroughThePortMap() {
        QTemporaryDir config;
        QVERIFY(config.isValid());
        const ScopedVariable configHome("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        qunsetenv("DRAVLIN_COM1");

        SimulatorProcess gone({"--roll", "/dev/null", "--hangup-after", "1"});
        QVERIFY2(!gone.device().isEmpty(), qPrintable(gone.startText()));
        // Started now, so that it holds another pseudo-terminal than the one that goes away.
        const SimulatorProcess another({"--roll", "/dev/null"});
        QVERIFY2(!another.device().isEmpty(), qPrintable(another.startText()));
        QVERIFY(another.device() != gone.device());
        ShellFixture shell(CTesterMainDlg::comPortFactory());
        QByteArray chosen;
        shell.onScreen = [&chosen](QDialog& screen) {
            screen.findChild<QComboBox*>("deviceCombo")
                ->setEditText(QString::fromLocal8Bit(chosen));
            screen.findChild<QPushButton*>("okButton")->click();
            return screen.result();
        };
        chosen = gone.device();
        shell.choose(command::ConnectionSettings);
        shell.choose(command::Connect);
        QVERIFY(shell.window->isConnected());
        QPushButton* send = shell.window->monitor().findChild<QPushButton*>("sendButton");
        QVERIFY(send->isEnabled());

        shell.choose(command::DeleteAllArticles);
        QVERIFY(gone.waitForExit());
        shell.choose(command::DeleteAllArticles);
        const auto& prompts = shell.prompts.prompts;
        QCOMPARE(prompts.size(), std::size_t{1});
        QVERIFY2(prompts[0].text.contains("uredjaj COM1 (" + QString::fromLocal8Bit(gone.device()) +
                                          ") vise nije prikljucen"),
                 qPrintable(prompts[0].text));
        // The loss between two commands is a row of the protocol view, the last one, and one that
        // "Samo odbijeno i greske" shows.
        const ExchangeModel& rows = shell.window->protocolLog().model();
        QVERIFY(rows.rowCount() > 0);
        const QStringList loss = rows.shownTexts(rows.rowCount() - 1);
        QCOMPARE(loss[exchangeColumn::Command], QString("link lost"));
        QVERIFY2(loss[exchangeColumn::Outcome].startsWith("link error "),
                 qPrintable(loss[exchangeColumn::Outcome]));
        QVERIFY(isProblem(rows.shownRow(rows.rowCount() - 1)));
        // The raw send follows the other register actions: nothing to send on.
        QVERIFY(!send->isEnabled());
        QCOMPARE(shell.popupsEnabled(), ShellFixture::atStart());

        chosen = another.device();
        shell.choose(command::ConnectionSettings);
        shell.choose(command::Connect);
        QVERIFY(shell.window->isConnected());
        QVERIFY(send->isEnabled());
        QVERIFY(shell.window->monitor().debugText().contains(
            "Prijavljivanje - OK ***\r\n*** Veza prekinuta: COM1"));
        shell.choose(command::DeleteAllArticles);
        QCOMPARE(prompts.size(), std::size_t{1});
    }

    // A hand-edited map with a line it cannot use: the rest counts, and "Povezi" says which line.
    void aBadLineInTheMapIsToldAndTheRestUsed() {
        QTemporaryDir config;
        QVERIFY(config.isValid());
        const ScopedVariable configHome("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        qunsetenv("DRAVLIN_COM1");
        QVERIFY(QDir(config.path()).mkpath("dravlin"));
        QFile map(config.filePath("dravlin/ports"));
        QVERIFY(map.open(QIODevice::WriteOnly));
        map.write("# mine\nCOM1 /dev/ttyUSB1\nCOM1 = /dev/ttyUSB4\n");
        map.close();

        ShellFixture shell;
        shell.choose(command::Connect);
        QVERIFY(shell.window->isConnected());
        QCOMPARE(CTesterMainDlg::portName(1), QStringLiteral("COM1 (/dev/ttyUSB4)"));
        QVERIFY2(shell.window->monitor().debugText().contains(
                     "*** " + map.fileName() +
                     ", line 2: expected COMn = device: red se ne uzima u obzir ***"),
                 qPrintable(shell.window->monitor().debugText()));
    }
};

REGISTER_TEST(ReconnectTest);
#include "ReconnectTest.moc"
