/*
 * Takes register replies apart and writes numbers as text. popField eats a reply from the front,
 * so fields must be asked for in the order they arrive, and readNumber turns a field into a 32-bit
 * value. No state is kept between calls.
 */
#include "Text.h"

#include "Errors.h"

#include <limits>

namespace dravlin {

std::string popField(std::string& text, char terminator) {
    const auto end = text.find(terminator);
    if (end == std::string::npos) {
        std::string field;
        // Swapping empties the text, so popping past the last field gives empty fields, which
        // readNumber turns into 0.
        field.swap(text);
        return field;
    }
    std::string field = text.substr(0, end);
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
        // Past 2147483648 further digits are skipped but still consumed, so value never exceeds
        // 21474836489 and the clamps below still see which limit was passed.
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

std::string numberText(long long value) {
    return std::to_string(value);
}

} // namespace dravlin
