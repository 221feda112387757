/*
 * Checks that a network address works as a port's device from typing it to logging on. An emulator
 * process is started first, for the second row with a port server in front of its terminal, and
 * the address it offers is typed into the settings screen. After OK the test looks for it in the
 * map file, then connects through a separate EcrConnection. That connection is given only the port
 * number 1, so it depends on the saved map to find the register.
 */
#include "EcrConnection.h"
#include "PortServer.h"
#include "SimProcess.h"
#include "TestRegistry.h"
#include "connection/CConSettingDlg.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// "Podesavanja konekcije" with a network address typed into the device line: OK writes it into
// the port map as any device, and "Povezi" then reaches the register behind it, over raw TCP (the
// emulator's listener) and over RFC 2217 (ser2net in front of the emulator's terminal).
class NetworkAddressSettingTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        // The map written by the screen must lie where the connection looks for it, so both go by
        // this temporary directory. DRAVLIN_COM1 is cleared because it would win over the map.
        qputenv("XDG_CONFIG_HOME", dir_->path().toLocal8Bit());
        qunsetenv("DRAVLIN_COM1");
        mapFile_ = dir_->filePath("dravlin/ports");
        QDir(dir_->path()).mkpath("dravlin");
    }
    void cleanup() { qunsetenv("XDG_CONFIG_HOME"); }

    void aTypedAddressIsSavedAndReached_data() {
        QTest::addColumn<bool>("rfc2217");
        QTest::newRow("tcp") << false;
        QTest::newRow("rfc2217") << true;
    }
    void aTypedAddressIsSavedAndReached() {
        QFETCH(bool, rfc2217);
        // Used by the rfc2217 row only: the emulator is told to make this link, and the port
        // server opens its terminal through it.
        const std::string linkFile = dir_->filePath("register").toStdString();
        simtest::SimProcess sim(
            rfc2217 ? std::vector<std::string>{"--roll", "/dev/null", "--link-file", linkFile}
                    : std::vector<std::string>{"--roll", "/dev/null", "--listen", "127.0.0.1:0"});
        QVERIFY2(!sim.device().empty(), sim.output().c_str());
        // Declared after sim, so it is destroyed first and the port server goes before the
        // emulator behind it.
        std::unique_ptr<simtest::PortServer> portServer;
        std::string address = sim.device();
        if (rfc2217) {
            portServer = std::make_unique<simtest::PortServer>(linkFile);
            QVERIFY(portServer->ready());
            address = portServer->url();
        }

        CConSettingDlg screen(nullptr, mapFile_.toStdString(), dir_->path().toStdString());
        screen.loadDevices();
        screen.showFields();
        screen.findChild<QComboBox*>("deviceCombo")->setEditText(QString::fromStdString(address));
        screen.findChild<QPushButton*>("okButton")->click();
        QCOMPARE(screen.result(), int(QDialog::Accepted));
        QFile map(mapFile_);
        QVERIFY(map.open(QIODevice::ReadOnly));
        QVERIFY(map.readAll().contains(QByteArray("COM1 = ") + address.c_str()));

        dravlin::EcrConnection connection;
        connection.connect(dravlin::PortSettings(
            1, 19200, dravlin::port::kEightDataBits, dravlin::port::kNoParity,
            dravlin::port::kOneStopBit, dravlin::port::kNoHandshake, dravlin::port::kDtrOff));
        // Being logged on needs answers from the register, so this proves more than an opened
        // socket.
        QVERIFY(connection.loggedOn());
        connection.disconnect();
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString mapFile_;
};

REGISTER_TEST(NetworkAddressSettingTest);
#include "NetworkAddressSettingTest.moc"
