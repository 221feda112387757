#pragma once

#include "PortSettings.h"
#include "SerialLink.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace dravlin {

// The serial port on POSIX terminal settings. Port n is /dev/ttyS<n-1> unless the environment
// variable DRAVLIN_COM<n> names another device (a USB adapter, an emulator's pseudo-terminal);
// set to the empty text it counts as unset.
//
// A read takes everything that has arrived in one call and hands it out byte by byte under the
// per-byte rules; what a read does not take stays for the next one, so the link behaves as if it
// read one byte at a time, without a system call for each.
class ComPort final : public SerialLink {
public:
    explicit ComPort(const PortSettings& settings);
    ~ComPort() override;

    ComPort(const ComPort&) = delete;
    ComPort& operator=(const ComPort&) = delete;

    bool open() override;
    bool close() override;
    bool write(const std::string& text) override;
    std::string readUntil(const std::string& terminator, int timeoutMs) override;
    std::string readCount(int count, int timeoutMs) override;
    bool setReadTimeout(int timeoutMs) override;
    // After a hang-up, or a read or write call that failed, on the open port. Reads then raise
    // CommError 9 and writes CommError 8 at once.
    bool deviceLost() const override { return lost_; }

    const PortSettings& settings() const { return settings_; }
    bool isOpen() const { return fd_ >= 0; }

    // The device a port number maps to, after the environment override.
    static std::string devicePath(int port);

private:
    std::string readOne();
    bool fillBuffer(std::int64_t deadlineMs);
    short waitForByte(std::int64_t deadlineMs) const;
    void failIfLost() const;

    static constexpr unsigned long kTimerSlackNs = 1000;

    PortSettings settings_;
    int fd_ = -1;
    // The thread's timer slack before open, given back at close; 0 when none was taken.
    unsigned long savedTimerSlackNs_ = 0;
    int readTimeoutMs_ = 0;
    bool lost_ = false;
    // Bytes read from the device that no read has taken yet: [bufferAt_, bufferEnd_). The longest
    // reply of the protocol is about 300 bytes; a few of them fit.
    std::array<char, 4096> buffer_{};
    std::size_t bufferAt_ = 0;
    std::size_t bufferEnd_ = 0;
};

} // namespace dravlin
