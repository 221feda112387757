/*
 * Drives the connection settings screen against a temporary port map and a fake device tree, with
 * no hardware and without touching the user's own configuration. A test builds the screen on the
 * map path and tree root prepared by init, calls loadDevices and then showFields, and works the
 * combo boxes and buttons as a user would. The results are read from the device line, the problem
 * label and the map file itself. The map starts with an entry for COM2 only, so COM1 shows the
 * default device and COM2 shows a mapped one.
 */
#include "connection/CConSettingDlg.h"
#include "TestRegistry.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

// The device line of "Podesavanja konekcije": it follows the COM number, lists the devices found
// and writes the user's port map on OK only.
class CConSettingDlgTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test, so every one starts with a fresh directory and the same map. The two
    // variables are cleared because a set one wins over the map; this also covers a test that
    // failed before reaching its own qunsetenv.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        qputenv("XDG_CONFIG_HOME", dir_->path().toLocal8Bit());
        qunsetenv("DRAVLIN_COM1");
        qunsetenv("DRAVLIN_COM2");
        mapFile_ = dir_->filePath("dravlin/ports");
        QDir(dir_->path()).mkpath("dravlin");
        // The comment line and the COM2 entry are there to be preserved: the tests that save
        // compare the whole file, not just the line that was added.
        writeMap("# mine\nCOM2 = /dev/ttyACM0\n");
        root_ = dir_->path().toStdString() + "/root";
        fs::create_directories(fs::path(root_) / "dev/serial/by-id");
        std::ofstream(fs::path(root_) / "dev/ttyUSB0");
        // The link target is relative to dev/serial/by-id, so two steps up lead to dev/ttyUSB0
        // inside the fake tree and not to a device of the machine.
        fs::create_symlink("../../ttyUSB0",
                           fs::path(root_) / "dev/serial/by-id/usb-FTDI_FT232R-if00-port0");
    }
    void cleanup() { qunsetenv("XDG_CONFIG_HOME"); }

    void theDeviceLineFollowsThePortChoice() {
        CConSettingDlg screen(nullptr, mapFile_.toStdString(), root_);
        screen.loadDevices();
        screen.showFields();
        // COM1 has no entry in the map, so its default appears. Index 1 below is COM2, whose
        // device comes from the map.
        QCOMPARE(device(screen)->currentText(), QStringLiteral("/dev/ttyS0"));
        combo(screen, "portCombo")->setCurrentIndex(1);
        QCOMPARE(device(screen)->currentText(), QStringLiteral("/dev/ttyACM0"));
        // A path typed for COM3 stays with COM3.
        combo(screen, "portCombo")->setCurrentIndex(2);
        device(screen)->setEditText("/dev/ttyUSB9");
        // Leaving COM3 and coming back shows that the typed path is kept per port, and that it
        // does not leak into COM1.
        combo(screen, "portCombo")->setCurrentIndex(0);
        QCOMPARE(device(screen)->currentText(), QStringLiteral("/dev/ttyS0"));
        combo(screen, "portCombo")->setCurrentIndex(2);
        QCOMPARE(device(screen)->currentText(), QStringLiteral("/dev/ttyUSB9"));
    }

    void pickingADeviceAndOkWritesTheMap() {
        CConSettingDlg screen(nullptr, mapFile_.toStdString(), root_);
        screen.loadDevices();
        screen.showFields();
        screen.findChild<QPushButton*>("pickButton")->click();
        QComboBox* line = device(screen);
        // The popup is closed before the entries are examined, so that no open list is left over
        // the screen.
        line->hidePopup();
        // One adapter gives two entries: its by-id name with the kernel name in brackets, and the
        // plain kernel path.
        QCOMPARE(line->count(), 2);
        QCOMPARE(line->itemText(0), QStringLiteral("usb-FTDI_FT232R-if00-port0 (ttyUSB0)"));
        QCOMPARE(line->itemText(1), QStringLiteral("/dev/ttyUSB0"));
        // The list alone chooses nothing.
        QCOMPARE(line->currentText(), QStringLiteral("/dev/ttyS0"));
        line->setCurrentIndex(0);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // test emits it by hand. The line must then hold the device path, not the label shown in
        // the list.
        emit line->activated(0);
        QCOMPARE(line->currentText(),
                 QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"));
        screen.findChild<QPushButton*>("okButton")->click();
        QCOMPARE(screen.result(), int(QDialog::Accepted));
        // The new entry is appended, and the user's comment and the COM2 line stay as they were.
        QCOMPARE(readMap(), QByteArray("# mine\nCOM2 = /dev/ttyACM0\n"
                                       "COM1 = /dev/serial/by-id/usb-FTDI_FT232R-if00-port0\n"));
    }

    // The variable wins over the map: the screen says so for its port only.
    void aVariableSetForThePortIsNamed() {
        qputenv("DRAVLIN_COM2", "/dev/pts/7");
        CConSettingDlg screen(nullptr, mapFile_.toStdString(), root_);
        screen.loadDevices();
        screen.showFields();
        QLabel* note = screen.findChild<QLabel*>("problemLabel");
        // COM1 is selected at first, so the variable set for COM2 must not be mentioned yet.
        QCOMPARE(note->text(), QString());
        combo(screen, "portCombo")->setCurrentIndex(1);
        QCOMPARE(device(screen)->currentText(), QStringLiteral("/dev/pts/7"));
        QCOMPARE(note->text(),
                 QStringLiteral("DRAVLIN_COM2 je postavljen i ima prednost nad izborom uredjaja."));
        qunsetenv("DRAVLIN_COM2");
    }

    // Nothing found: the user is told to type the path, and the line keeps what it had.
    void noDeviceFoundAsksForAPath() {
        // An existing but empty root: there is no dev directory in it at all.
        const QString empty = dir_->filePath("empty");
        QVERIFY(QDir().mkpath(empty));
        CConSettingDlg screen(nullptr, mapFile_.toStdString(), empty.toStdString());
        screen.loadDevices();
        screen.showFields();
        screen.findChild<QPushButton*>("pickButton")->click();
        QCOMPARE(device(screen)->count(), 0);
        QCOMPARE(device(screen)->currentText(), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(screen.findChild<QLabel*>("problemLabel")->text(),
                 QStringLiteral("Nije nadjen nijedan serijski uredjaj; upisite putanju."));
    }

    void cancelWritesNothing() {
        CConSettingDlg screen(nullptr, mapFile_.toStdString(), root_);
        screen.loadDevices();
        screen.showFields();
        device(screen)->setEditText("/dev/ttyUSB0");
        screen.findChild<QPushButton*>("cancelButton")->click();
        QCOMPARE(screen.result(), int(QDialog::Rejected));
        QCOMPARE(readMap(), QByteArray("# mine\nCOM2 = /dev/ttyACM0\n"));
    }

    // OK with nothing changed leaves the file alone, and makes none where there was none.
    void okWithoutAChangeWritesNothing() {
        QFile::remove(mapFile_);
        CConSettingDlg screen(nullptr, mapFile_.toStdString(), root_);
        screen.loadDevices();
        screen.showFields();
        screen.findChild<QPushButton*>("okButton")->click();
        QCOMPARE(screen.result(), int(QDialog::Accepted));
        QVERIFY(!QFile::exists(mapFile_));
    }

    void aMapThatCannotBeSavedKeepsTheScreenOpen() {
        // Makes ports.new a directory with something in it, so it cannot be opened as a file for
        // writing. The message expected below names that path.
        QDir(dir_->path()).mkpath("dravlin/ports.new/blocker");
        CConSettingDlg screen(nullptr, mapFile_.toStdString(), root_);
        screen.loadDevices();
        screen.showFields();
        // isVisible is false for a dialog that was never shown, so without this the check after
        // the OK click would prove nothing.
        screen.show();
        device(screen)->setEditText("/dev/ttyUSB0");
        screen.findChild<QPushButton*>("okButton")->click();
        QVERIFY(screen.isVisible());
        QCOMPARE(screen.findChild<QLabel*>("problemLabel")->text(),
                 QStringLiteral("Izbor uredjaja nije sacuvan: ") + mapFile_ +
                     QStringLiteral(".new: cannot be written"));
        // The failed save must leave the old map whole.
        QCOMPARE(readMap(), QByteArray("# mine\nCOM2 = /dev/ttyACM0\n"));
        screen.reject();
    }

private:
    static QComboBox* combo(QDialog& screen, const char* name) {
        return screen.findChild<QComboBox*>(name);
    }
    static QComboBox* device(QDialog& screen) { return combo(screen, "deviceCombo"); }
    void writeMap(const QByteArray& text) const {
        QFile file(mapFile_);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // Gives an empty array when the file cannot be opened, so a missing map and an empty one look
    // the same here. The test that needs the difference asks QFile::exists.
    QByteArray readMap() const {
        QFile file(mapFile_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<QTemporaryDir> dir_;
    QString mapFile_;
    std::string root_;
};

REGISTER_TEST(CConSettingDlgTest);
#include "CConSettingDlgTest.moc"
