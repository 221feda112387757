#pragma once

#include "PortSettings.h"
#include "SerialLink.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace dravlin {

// The serial port. The platform's side of it (ComPortPosix.cpp on POSIX terminals,
// ComPortWindows.cpp on Windows) holds the device and answers the link's one reading call; the
// reading rules are the link's own.
//
// On POSIX, port n is the device resolvePortDevice names at each open (the variable DRAVLIN_COM<n>,
// the user's port map, else /dev/ttyS<n-1>). The port holds its device alone while open, and asks
// a USB adapter for low latency where its driver has the setting. On Windows port n is \\.\COMn,
// opened unshared.
//
// Where the variable or the map names a network address (tcp://host:port, rfc2217://host:port)
// instead, the port reaches the register through a NetworkLink, chosen afresh at each open.
class ComPort final : public SerialLink {
public:
    // The calls on the device that tests must play: a user without the right to open it, a driver
    // with or without the low-latency setting. An empty member is the system's own call. POSIX
    // only; the Windows port has no such calls to stand in for.
    struct DriverSeam {
        // Returns the descriptor, or -1 with errno set, as open(2).
        std::function<int(const std::string& path, int flags)> openDevice;
        // The driver's low-latency flag; none when the device has no such setting (a pty, a
        // plain UART's driver refusing it).
        std::function<std::optional<bool>(int fd)> lowLatency;
        // False when the driver refused.
        std::function<bool(int fd, bool on)> setLowLatency;
    };

    explicit ComPort(const PortSettings& settings, DriverSeam seam = {});
    ~ComPort() override;

    ComPort(const ComPort&) = delete;
    ComPort& operator=(const ComPort&) = delete;

    // @throws CommError 1..3, the device and the cause in the detail; 1 names the cause in words
    //         a user can act on: missing, not a serial device, no permission, in use
    bool open() override;
    bool close() override;
    // @throws CommError 8 when closed, lost, held by flow control or failing
    bool write(const std::string& text) override;
    // After a hang-up, or a read or write call that failed, on the open port. Reads then raise
    // CommError 9 and writes CommError 8 at once.
    bool deviceLost() const override;

    const PortSettings& settings() const { return settings_; }
    bool isOpen() const;

    // The device a port number maps to now.
    static std::string devicePath(int port);

protected:
    // @throws CommError 4 when the port is not open
    std::string readAvailable(int waitMs) override;
    std::string lossDetail() const override;

private:
    // The platform's handle and what it learnt about the device.
    struct Device;

    PortSettings settings_;
    DriverSeam seam_;
    std::unique_ptr<Device> device_;
    // The link to a register on the network while one is open.
    std::unique_ptr<SerialLink> remote_;
};

} // namespace dravlin
