#pragma once

#include <cstdint>

namespace dravlin {

// The values the settings carry on the wire side, named where they are chosen.
namespace port {
constexpr std::int32_t kEightDataBits = 8;
enum StopBits : std::int32_t { kOneStopBit = 0, kOneAndHalfStopBits = 1, kTwoStopBits = 2 };
enum Parity : std::int32_t {
    kNoParity = 0,
    kOddParity = 1,
    kEvenParity = 2,
    kMarkParity = 3,
    kSpaceParity = 4
};
// No flow control: RTS held off, CTS not watched.
constexpr std::int32_t kNoHandshake = 0;
constexpr std::int32_t kDtrOff = 0;
} // namespace port

// Field order follows the Windows settings block; the constructor takes parity before stop bits.
struct PortSettings {
    std::int32_t port = 1; // 1-based COM number
    std::int32_t baudRate = 19200;
    std::int32_t byteSize = 8;
    std::int32_t stopBits = 0;   // 0 one, 1 one and a half, 2 two
    std::int32_t parity = 0;     // 0 none, 1 odd, 2 even, 3 mark, 4 space
    std::int32_t handshake = 0;  // bit 0 CTS output flow; the value is also the RTS control code
    std::int32_t dtrControl = 0; // 0..3

    PortSettings() = default;
    PortSettings(std::int32_t port_, std::int32_t baudRate_, std::int32_t byteSize_,
                 std::int32_t parity_, std::int32_t stopBits_, std::int32_t handshake_,
                 std::int32_t dtrControl_)
        : port(port_), baudRate(baudRate_), byteSize(byteSize_), stopBits(stopBits_),
          parity(parity_), handshake(handshake_), dtrControl(dtrControl_) {}

    bool operator==(const PortSettings&) const = default;
};

} // namespace dravlin
