#pragma once

#include "PortSettings.h"
#include "SerialLink.h"

#include <memory>
#include <string>

namespace dravlin {

// The serial port. The platform's side of it (ComPortPosix.cpp on POSIX terminals) holds the
// device and answers the link's one reading call; the reading rules are the link's own.
//
// On POSIX, port n is /dev/ttyS<n-1> unless the environment variable DRAVLIN_COM<n> names another
// device (a USB adapter, an emulator's pseudo-terminal); set to the empty text it counts as unset.
class ComPort final : public SerialLink {
public:
    explicit ComPort(const PortSettings& settings);
    ~ComPort() override;

    ComPort(const ComPort&) = delete;
    ComPort& operator=(const ComPort&) = delete;

    // @throws CommError 1..3, the device and the system's reason in the detail
    bool open() override;
    bool close() override;
    // @throws CommError 8 when closed, lost, held by flow control or failing
    bool write(const std::string& text) override;
    // After a hang-up, or a read or write call that failed, on the open port. Reads then raise
    // CommError 9 and writes CommError 8 at once.
    bool deviceLost() const override;

    const PortSettings& settings() const { return settings_; }
    bool isOpen() const;

    // The device a port number maps to, after the environment override.
    static std::string devicePath(int port);

protected:
    // @throws CommError 4 when the port is not open
    std::string readAvailable(int waitMs) override;
    std::string lossDetail() const override;

private:
    // The platform's handle and what it learnt about the device.
    struct Device;

    PortSettings settings_;
    std::unique_ptr<Device> device_;
};

} // namespace dravlin
