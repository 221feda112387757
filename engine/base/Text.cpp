/*
 * Helpers between the raw bytes on the line and the values or messages made from them. A reply is
 * cut up by popField, which shortens the caller's string as it goes, and numeric fields go through
 * readNumber; numberText goes the other way for requests. characterName builds on utf8Of to name a
 * character in a message.
 */
#include "Text.h"

#include "Errors.h"

#include <cstdio>
#include <limits>

namespace dravlin {

std::string popField(std::string& text, char terminator) {
    const auto end = text.find(terminator);
    if (end == std::string::npos) {
        std::string field;
        field.swap(text);
        return field;
    }
    std::string field = text.substr(0, end);
    // The terminator goes too, so the next call starts on the next field: popping TAB from 7 TAB 3
    // gives "7" and leaves "3".
    text.erase(0, end + 1);
    return field;
}

char charAt(const std::string& text, std::size_t index) {
    if (index >= text.size()) {
        throw ECRStringError{1};
    }
    return text[index];
}

std::int32_t readNumber(const std::string& field) {
    std::size_t i = 0;
    // isspace in the C locale: blank, \t \n \v \f \r
    while (i < field.size() && (field[i] == ' ' || (field[i] >= '\t' && field[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        negative = field[i] == '-';
        ++i;
    }
    constexpr long long kMax = std::numeric_limits<std::int32_t>::max();
    constexpr long long kMin = std::numeric_limits<std::int32_t>::min();
    long long value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        // Stops growth before long long can overflow, yet lets 2147483648 through, which negated
        // is exactly the lower limit.
        if (value <= -kMin) {
            value = value * 10 + (field[i] - '0');
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > kMax) {
        return static_cast<std::int32_t>(kMax);
    }
    if (value < kMin) {
        return static_cast<std::int32_t>(kMin);
    }
    return static_cast<std::int32_t>(value);
}

std::string utf8Of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+0416 is split into its top five and low six bits, 0x10 and 0x16, giving the bytes D0
        // 96.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string characterName(char32_t c) {
    char number[16];
    std::snprintf(number, sizeof number, "(U+%04X)", static_cast<unsigned>(c));
    // Covers DEL and both control ranges, so U+009F shows as a number alone while U+00A0 is
    // quoted.
    const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    return control ? std::string(number) : "\"" + utf8Of(c) + "\" " + number;
}

std::string numberText(long long value) {
    return std::to_string(value);
}

} // namespace dravlin
