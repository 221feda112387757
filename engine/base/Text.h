#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Texts on the line are byte strings; nothing here converts character sets.
namespace dravlin {

namespace ctl {
constexpr char ENQ = 0x05;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;
constexpr char ESC = 0x1B;
constexpr char P = 0x50;
constexpr char Backslash = 0x5C;
constexpr char US = 0x1F;
constexpr char LF = 0x0A;
constexpr char TAB = 0x09;
constexpr char XON = 0x11;
constexpr char XOFF = 0x13;
} // namespace ctl

// Takes the text up to the first terminator and removes it together with the terminator;
// without a terminator the whole text is the field and the text becomes empty.
std::string popField(std::string& text, char terminator);

// Checked access: an index at or beyond the end raises ECRStringError 1.
char charAt(const std::string& text, std::size_t index);

// Reads a number as the C library does (blanks, optional sign, digits up to the first other
// character; none gives 0), saturating at the 32-bit limits instead of overflowing.
std::int32_t readNumber(const std::string& field);

// Plain decimal as the line carries numbers: "-" for negatives, no padding.
std::string numberText(long long value);

// One character in UTF-8, for what a user reads about a text (the line itself carries bytes).
std::string utf8Of(char32_t c);

// A character as a message names it: "\"Ж\" (U+0416)"; a control character by its number alone,
// "(U+0085)", as printed it would act.
std::string characterName(char32_t c);

// The value of one hex digit, either case; -1 for any other character.
constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// True when both top bits are set: the register's "still busy" answer to ENQ.
constexpr bool isBusyByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0xC0;
}

} // namespace dravlin
