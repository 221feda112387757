/*
 * Renders raw bytes as text and as hex, three characters per byte in both, so the two lines match
 * column by column.
 */
#include "MonitorFormat.h"

std::string formatTextLine(const std::string& bytes) {
    std::string line;
    line.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        line += ' ';
        line += (b >= 32 && b <= 127) ? c : '.';
        line += ' ';
    }
    return line;
}

std::string formatHexLine(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string line;
    line.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // Where char is signed, 0xA5 would be negative and index outside the digits; unsigned it
        // gives "A5-".
        const auto b = static_cast<unsigned char>(c);
        line += kDigits[b >> 4];
        line += kDigits[b & 0x0F];
        line += '-';
    }
    return line;
}
