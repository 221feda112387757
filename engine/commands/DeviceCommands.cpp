#include "DeviceCommands.h"

#include "Errors.h"
#include "Text.h"

#include <algorithm>

namespace dravlin {

namespace {

// A hex digit's value; anything else counts as 0.
std::uint8_t hexValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return static_cast<std::uint8_t>(digit - '0');
    }
    if (digit >= 'A' && digit <= 'F') {
        return static_cast<std::uint8_t>(digit - 'A' + 10);
    }
    if (digit >= 'a' && digit <= 'f') {
        return static_cast<std::uint8_t>(digit - 'a' + 10);
    }
    return 0;
}

// Percentage after the chunk at offset. The register's own formula is offset / (size / 100),
// which has no divisor below 100 bytes, goes past 100 for areas of 128 to 199 bytes and can reach
// exactly 100 (which closes the progress window) with chunks still to come. Below 100 bytes the
// plain ratio stands in, and mid-read values stay below 100.
int chunkProgress(std::int32_t offset, std::int32_t size) {
    const std::int64_t percent =
        size >= 100 ? offset / (size / 100) : static_cast<std::int64_t>(offset) * 100 / size;
    return static_cast<int>(std::min<std::int64_t>(percent, 99));
}

} // namespace

void DeviceCommands::sendLogoRow(int row, const std::string& rowText) {
    if (rowText.size() != kLogoRowChars || row < 0 || row >= kMaxLogoRows) {
        return;
    }
    execute("#n", ParamList{{numberText(row), ParamKind::UnitTerminated},
                            {rowText, ParamKind::LineTerminated, "red logotipa"}});
}

void DeviceCommands::closeLogo(int rowCount) {
    execute("#g", ParamList{{numberText(rowCount), ParamKind::UnitTerminated},
                            {numberText(kLogoRowBytes), ParamKind::UnitTerminated},
                            {"0", ParamKind::UnitTerminated}});
}

std::int32_t DeviceCommands::readLogoEnabled() {
    return readPrintOption("1");
}

std::int32_t DeviceCommands::readAdvertEnabled() {
    return readPrintOption("2");
}

void DeviceCommands::setLogoEnabled(bool enabled) {
    setPrintOption("1", enabled);
}

void DeviceCommands::setAdvertEnabled(bool enabled) {
    setPrintOption("2", enabled);
}

std::int32_t DeviceCommands::readPrintOption(const char* option) {
    std::string data = executeRead("$y", ParamList{{option, ParamKind::UnitTerminated}});
    return readNumber(popField(data, ctl::US));
}

void DeviceCommands::setPrintOption(const char* option, bool enabled) {
    execute("#y", ParamList{{option, ParamKind::UnitTerminated},
                            {enabled ? "1" : "0", ParamKind::UnitTerminated}});
}

std::int32_t DeviceCommands::memoryAreaSize(int area) {
    std::string data = executeRead("$q", ParamList{{numberText(area), ParamKind::UnitTerminated}});
    return readNumber(popField(data, ctl::US));
}

std::vector<std::uint8_t> DeviceCommands::readMemoryArea(int area, std::int32_t& size) {
    size = memoryAreaSize(area);
    // No register reports such a size; like any other answer that makes no sense in the protocol
    // it is a sync error, raised before anything is allocated.
    if (size > kMaxMemoryAreaBytes) {
        throw CommError{kErrorSync};
    }
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::max<std::int32_t>(size, 0)));
    notifyProgress(-1);
    for (std::int32_t offset = 0; offset < size; offset += kMemoryChunkBytes) {
        std::string data =
            executeRead("$q", ParamList{{numberText(area), ParamKind::UnitTerminated},
                                        {numberText(kMemoryChunkBytes), ParamKind::UnitTerminated},
                                        {numberText(offset), ParamKind::TabTerminated}});
        popField(data, ctl::US);
        popField(data, ctl::TAB);
        notifyProgress(chunkProgress(offset, size));
        // Only whole digit pairs that arrived become bytes; a short answer leaves the rest 0.
        const std::size_t count =
            std::min<std::size_t>({data.size() / 2, static_cast<std::size_t>(kMemoryChunkBytes),
                                   static_cast<std::size_t>(size - offset)});
        for (std::size_t i = 0; i < count; ++i) {
            buffer[static_cast<std::size_t>(offset) + i] =
                static_cast<std::uint8_t>(hexValue(data[2 * i]) << 4 | hexValue(data[2 * i + 1]));
        }
    }
    notifyProgress(100);
    return buffer;
}

} // namespace dravlin
