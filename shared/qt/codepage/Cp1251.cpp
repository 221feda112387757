/*
 * Converts between QString and Windows-1251 bytes. The upper half is put together at compile time,
 * from a written table for 0x80 to 0xBF and a loop for the rest, and one page object built on it
 * at the first call serves the functions below.
 */
#include "Cp1251.h"

#include "SingleByteCodePage.h"

namespace {

// Bytes 0x80..0xFF; the lower half is ASCII.
constexpr SingleByteCodePage::UpperHalf kUpperHalf = [] {
    SingleByteCodePage::UpperHalf half = {
        0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
        0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
        0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
        0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
        0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
        0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
        0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
        0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    };
    // C0..FF: the Russian alphabet, capitals then small letters, in order.
    for (std::size_t i = 0; i < 64; ++i) {
        // Entry 64 is byte 0xC0 and gets U+0410; the last, entry 127, is byte 0xFF and gets
        // U+044F.
        half[64 + i] = static_cast<char16_t>(0x0410 + i);
    }
    return half;
}();

const SingleByteCodePage& cp1251() {
    // The page keeps a reference to the table, not a copy, so the table must have static storage,
    // as kUpperHalf does.
    static const SingleByteCodePage page(kUpperHalf, "Windows-1251");
    return page;
}

} // namespace

QString decodeCp1251(std::string_view bytes) {
    return cp1251().decode(bytes);
}

std::string encodeCp1251(const QString& text) {
    return cp1251().encode(text);
}

std::string encodeCp1251(const QString& text, const std::string& field) {
    return cp1251().encodeFor(text, field);
}

std::optional<char32_t> missingCp1251Character(const QString& text) {
    return cp1251().missingCharacter(text);
}
