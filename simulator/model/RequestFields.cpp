/*
 * Turns the parameter text of a request into typed values in stages: the text is cut at its
 * terminators, a run of fields becomes integers, and three or five integers become a checked date.
 * Each stage works on what the one before returned and reports bad input as an empty optional, not
 * as a partial result. No state is kept between calls.
 */
#include "RequestFields.h"
#include "Records.h"

#include "Text.h"

namespace dravlin::sim {

namespace {

char terminatorOf(char layoutLetter) {
    switch (layoutLetter) {
    case 'U':
        return ctl::US;
    case 'L':
        return ctl::LF;
    default:
        return ctl::TAB;
    }
}

} // namespace

std::optional<std::vector<std::string>> splitFields(const std::string& params,
                                                    std::string_view layout) {
    std::vector<std::string> fields;
    fields.reserve(layout.size());
    std::size_t at = 0;
    for (char letter : layout) {
        const std::size_t end = params.find(terminatorOf(letter), at);
        if (end == std::string::npos) {
            return std::nullopt;
        }
        fields.push_back(params.substr(at, end - at));
        // Steps over the terminator. An empty field is kept: with layout "UU", the text 5, US, US
        // gives "5" and "".
        at = end + 1;
    }
    if (at != params.size()) {
        return std::nullopt;
    }
    return fields;
}

std::optional<std::int64_t> parseNumber(const std::string& field) {
    std::size_t i = 0;
    const bool negative = !field.empty() && field[0] == '-';
    if (negative) {
        i = 1;
    }
    // Refuses an empty field and a lone "-". Eighteen digits stay below 10^18, so the loop below
    // cannot overflow 64 bits.
    if (i == field.size() || field.size() - i > 18) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (; i < field.size(); ++i) {
        if (field[i] < '0' || field[i] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (field[i] - '0');
    }
    return negative ? -value : value;
}

std::optional<std::vector<std::int64_t>> parseNumbers(const std::vector<std::string>& fields,
                                                      std::size_t first, std::size_t count) {
    std::vector<std::int64_t> numbers;
    numbers.reserve(count);
    // Stops at the end of the fields, so a short request reads nothing out of bounds; the count
    // check after the loop then refuses it.
    for (std::size_t i = first; i < first + count && i < fields.size(); ++i) {
        const auto number = parseNumber(fields[i]);
        if (!number) {
            return std::nullopt;
        }
        numbers.push_back(*number);
    }
    if (numbers.size() != count) {
        return std::nullopt;
    }
    return numbers;
}

namespace {

std::optional<DateTime> dateTimeFrom(const std::vector<std::int64_t>& n) {
    // Must come before the casts to int below, which could otherwise narrow a huge number into a
    // plausible year or month.
    for (auto value : n) {
        if (value < 0 || value > 9999) {
            return std::nullopt;
        }
    }
    DateTime time{kYearBase + static_cast<int>(n[0]),
                  static_cast<int>(n[1]),
                  static_cast<int>(n[2]),
                  n.size() > 3 ? static_cast<int>(n[3]) : 0,
                  n.size() > 4 ? static_cast<int>(n[4]) : 0,
                  0};
    if (!isValidDateTime(time)) {
        return std::nullopt;
    }
    return time;
}

} // namespace

std::optional<DateTime> parseDateTime(const std::vector<std::string>& fields, std::size_t first) {
    const auto numbers = parseNumbers(fields, first, 5);
    return numbers ? dateTimeFrom(*numbers) : std::nullopt;
}

std::optional<DateTime> parseDate(const std::vector<std::string>& fields, std::size_t first) {
    const auto numbers = parseNumbers(fields, first, 3);
    return numbers ? dateTimeFrom(*numbers) : std::nullopt;
}

} // namespace dravlin::sim
