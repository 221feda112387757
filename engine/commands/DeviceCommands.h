#pragma once

#include "EcrProtocol.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dravlin {

// The printer logo, the two print options and the memory dump. A logo row the frame cannot carry
// (TextField.h) raises TextFieldError before anything is sent.
class DeviceCommands : public EcrProtocol {
public:
    ~DeviceCommands() override = default;

    // One logo row is 45 bytes (360 pixels) as 90 hex characters; a logo has at most 156 rows.
    static constexpr std::size_t kLogoRowChars = 90;
    static constexpr int kLogoRowBytes = 45;
    static constexpr int kMaxLogoRows = 156;

    // The memory read asks for this many bytes per exchange.
    static constexpr std::int32_t kMemoryChunkBytes = 128;
    // The largest area the tester will allocate a buffer for. Register memories are far smaller;
    // a reported size above this is a garbled answer, not an area worth hours of reading.
    static constexpr std::int32_t kMaxMemoryAreaBytes = 16 * 1024 * 1024;

    // "#n". Sends nothing unless the text is exactly one row and the index is 0..155.
    void sendLogoRow(int row, const std::string& rowText);
    // "#g": ends an upload of rowCount rows.
    void closeLogo(int rowCount);

    // The "$y" and "$q" reads raise CommError kErrorSync for a reply that was not understood.

    // "$y" for option 1 and 2; 1 when the logo or the advertising lines are printed.
    std::int32_t readLogoEnabled();
    std::int32_t readAdvertEnabled();
    // "#y" for option 1 and 2.
    void setLogoEnabled(bool enabled);
    void setAdvertEnabled(bool enabled);

    // "$q" with the area alone: its size in bytes.
    std::int32_t memoryAreaSize(int area);

    // Reads a whole area in chunks, reporting progress -1, a percentage per chunk, then 100.
    // size receives the size as the register reported it; a size of 0 or less reads nothing and
    // gives an empty buffer. Bytes the register did not send stay 0.
    // @throws CommError kErrorSync for a size above kMaxMemoryAreaBytes (nothing read, no progress)
    std::vector<std::uint8_t> readMemoryArea(int area, std::int32_t& size);

private:
    std::int32_t readPrintOption(const char* option);
    void setPrintOption(const char* option, bool enabled);
};

} // namespace dravlin
