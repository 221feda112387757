/*
 * Runs findSerialDevices on directory trees built in a temporary directory, where plain files
 * stand for device nodes and symbolic links for what udev and sysfs provide. One test fills a tree
 * with usable devices and names that must be passed over, then compares the whole result,
 * including its order. The other gives it an empty tree.
 */
#include "connection/SerialDevices.h"
#include "TestRegistry.h"

#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// The devices a user may pick, found in a fake device tree: no hardware needed.
class SerialDevicesTest : public QObject {
    Q_OBJECT
private slots:
    void theAdaptersOwnNamesComeFirstThenTheKernelNames() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const fs::path root = dir.path().toStdString();
        fs::create_directories(root / "dev/serial/by-id");
        // The last four must not be listed: "tty0" and "null" are other devices, "ttyUSB" has no
        // number and "ttySx" has a letter in its place. ttyUSB10 comes before ttyUSB2 so that
        // creation order cannot produce the expected one.
        for (const char* name : {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "ttyS1", "ttyS4",
                                 "tty0", "ttyUSB", "ttySx", "null"}) {
            std::ofstream(root / "dev" / name);
        }
        // Created before the Arduino link although it sorts after it, so the expected list shows
        // the by-id names in sorted order.
        fs::create_symlink("../../ttyUSB2",
                           root / "dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K-if00-port0");
        fs::create_symlink("../../ttyACM0", root / "dev/serial/by-id/usb-Arduino_Uno_7543-if00");
        // ttyS0 is a real PC port (PnP); ttyS1 a placeholder on the platform bus; ttyS4 has no
        // device at all.
        fs::create_directories(root / "sys/bus/pnp");
        fs::create_directories(root / "sys/bus/platform");
        fs::create_directories(root / "sys/class/tty/ttyS0/device");
        fs::create_directories(root / "sys/class/tty/ttyS1/device");
        fs::create_directories(root / "sys/class/tty/ttyS4");
        // The target of the subsystem link tells the two ports apart: both have a device
        // directory, but only the one on the pnp bus is listed.
        fs::create_symlink(root / "sys/bus/pnp", root / "sys/class/tty/ttyS0/device/subsystem");
        fs::create_symlink(root / "sys/bus/platform",
                           root / "sys/class/tty/ttyS1/device/subsystem");

        const std::vector<SerialDevice> found = findSerialDevices(root);
        QStringList seen;
        for (const SerialDevice& device : found) {
            // Path and label are joined so that one comparison covers both.
            seen << QString::fromStdString(device.path + " | " + device.label);
        }
        // Numbers count as numbers: ttyUSB2 stands before ttyUSB10, which plain text order would
        // reverse. The paths start at /dev, without the temporary root. An adapter with a by-id
        // name is still listed under its kernel name too.
        QCOMPARE(seen,
                 QStringList({
                     "/dev/serial/by-id/usb-Arduino_Uno_7543-if00 | usb-Arduino_Uno_7543-if00 "
                     "(ttyACM0)",
                     "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K-if00-port0 | "
                     "usb-FTDI_FT232R_USB_UART_A10K-if00-port0 (ttyUSB2)",
                     "/dev/ttyUSB2 | /dev/ttyUSB2",
                     "/dev/ttyUSB10 | /dev/ttyUSB10",
                     "/dev/ttyACM0 | /dev/ttyACM0",
                     "/dev/ttyS0 | /dev/ttyS0",
                 }));
    }

    // The tree has neither dev nor sys, so missing directories must give an empty list and not an
    // exception.
    void aMachineWithoutSerialDevicesListsNone() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(findSerialDevices(dir.path().toStdString()).empty());
    }
};

REGISTER_TEST(SerialDevicesTest);
#include "SerialDevicesTest.moc"
