#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A serial device the user may pick: its path and how the list shows it.
struct SerialDevice {
    std::string path;  // "/dev/serial/by-id/usb-FTDI_...", "/dev/ttyUSB0"
    std::string label; // the adapter's own name with the device it is now, or the path
};

// The serial devices of this machine, looked up under root (the real "/" in the program, a fake
// tree in tests): the stable names under dev/serial/by-id/ first, with the adapter's name, then
// ttyUSB*, ttyACM*, and the ttyS* that have a real UART behind them (a PnP or PCI port; the
// kernel's placeholder ports have only the platform bus). Numbers in order: ttyUSB2 before
// ttyUSB10.
std::vector<SerialDevice> findSerialDevices(const std::filesystem::path& root = "/");
