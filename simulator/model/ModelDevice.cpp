// Print options, the logo upload and the memory dump.
#include "RegisterModel.h"
#include "RequestFields.h"
#include "StatusCodes.h"
#include "Text.h"

namespace dravlin::sim {

namespace {

// Largest number of bytes readMemory hands out in one reply; 128 is accepted, 129 is refused.
constexpr std::int64_t kMaxChunk = 128;

} // namespace

// Option "1" selects the logo and "2" the advert; the same mapping is used by writePrintOption, so
// the two must change together.
std::string RegisterModel::readPrintOption(const std::string& params) {
    const auto fields = splitFields(params, "U");
    if (!fields) {
        return refuse(status::kParameterCount);
    }
    const std::string& option = (*fields)[0];
    if (option != "1" && option != "2") {
        return refuse(status::kBadParameter);
    }
    const bool enabled = option == "1" ? setup_.logoEnabled : setup_.advertEnabled;
    return accept(std::string(enabled ? "1" : "0") + ctl::US);
}

std::string RegisterModel::writePrintOption(const std::string& params) {
    const auto fields = splitFields(params, "UU");
    if (!fields) {
        return refuse(status::kParameterCount);
    }
    const std::string& option = (*fields)[0];
    const std::string& flag = (*fields)[1];
    // Both fields are checked before anything is assigned, so a bad flag leaves the setup as it
    // was. The conditional below yields a reference to the chosen member, which is how one
    // assignment serves both options.
    if ((option != "1" && option != "2") || (flag != "0" && flag != "1")) {
        return refuse(status::kBadParameter);
    }
    (option == "1" ? setup_.logoEnabled : setup_.advertEnabled) = flag == "1";
    return accept();
}

std::string RegisterModel::sendLogoRow(const std::string& params) {
    const auto fields = splitFields(params, "UL");
    if (!fields) {
        return refuse(status::kParameterCount);
    }
    const auto row = parseNumber((*fields)[0]);
    // Rows count from 0, so the last valid one is kMaxRows - 1. The range is checked on the 64-bit
    // value, before the cast to int could cut it down.
    if (!row || *row < 0 || *row >= Logo::kMaxRows) {
        return refuse(status::kBadRowNumber);
    }
    if (const int refused = logo_.storeRow(static_cast<int>(*row), (*fields)[1]);
        refused != status::kOk) {
        return refuse(refused);
    }
    return accept();
}

// Checks only the row count itself and leaves the verdict on the other two fields to logo_.close,
// whose status is passed on unchanged.
std::string RegisterModel::closeLogo(const std::string& params) {
    const auto fields = splitFields(params, "UUU");
    if (!fields) {
        return refuse(status::kParameterCount);
    }
    const auto rows = parseNumber((*fields)[0]);
    if (!rows || *rows < Logo::kMinRows || *rows > Logo::kMaxRows) {
        return refuse(status::kBadRowCount);
    }
    // These two may stay empty after a failed parse. An empty optional equals no number, so below
    // it becomes -1 just like a wrong value: type "0" is passed as 0, while "1" or unreadable text
    // is passed as -1.
    const auto bytesPerRow = parseNumber((*fields)[1]);
    const auto type = parseNumber((*fields)[2]);
    if (const int refused =
            logo_.close(static_cast<int>(*rows),
                        bytesPerRow == Logo::kRowBytes ? Logo::kRowBytes : -1, type == 0 ? 0 : -1);
        refused != status::kOk) {
        return refuse(refused);
    }
    return accept();
}

// Answers two request forms, told apart by their fields: one field asks for the size of an area,
// three ask for a piece of it.
std::string RegisterModel::readMemory(const std::string& params) {
    if (const auto sizeRequest = splitFields(params, "U")) {
        const auto area = parseNumber((*sizeRequest)[0]);
        if (!area || *area < 0 || *area >= kMemoryAreaCount) {
            return refuse(status::kBadParameter);
        }
        return accept(
            numberText(static_cast<long long>(memoryArea(static_cast<int>(*area)).size())) +
            ctl::US);
    }
    const auto fields = splitFields(params, "UUT");
    if (!fields) {
        return refuse(status::kParameterCount);
    }
    const auto numbers = parseNumbers(*fields, 0, 3);
    if (!numbers) {
        return refuse(status::kBadParameter);
    }
    const std::int64_t area = (*numbers)[0];
    const std::int64_t count = (*numbers)[1];
    const std::int64_t offset = (*numbers)[2];
    if (area < 0 || area >= kMemoryAreaCount || count < 1 || count > kMaxChunk) {
        return refuse(status::kBadParameter);
    }
    const Bytes& bytes = memoryArea(static_cast<int>(area));
    // An offset equal to the size is refused too: with 300 bytes, 299 is the last valid offset. An
    // empty area therefore refuses every dump.
    if (offset < 0 || offset >= static_cast<std::int64_t>(bytes.size())) {
        return refuse(status::kBadParameter);
    }
    const std::string digits =
        hexDigits(bytes, static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
    std::string data = numberText(offset);
    data += ctl::US;
    // The count comes from the digits produced, two per byte, and not from the request, so it
    // matches the data that follows: 256 digits are reported as 128 bytes.
    data += numberText(static_cast<long long>(digits.size() / 2));
    data += ctl::TAB;
    data += digits;
    return accept(data);
}

} // namespace dravlin::sim
