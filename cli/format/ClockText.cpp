/*
 * Converts between the register's clock record and text, and reads the computer's clock into the
 * same record. Parsing checks the form first, then picks numbers from fixed positions, then checks
 * their ranges; parseClock leaves the date part to parseDay. The record holds the year as an
 * offset from kYearBase, so each way in subtracts it and dayText adds it back.
 */
#include "ClockText.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace dravlin::cli {

namespace {

// Knows month lengths and leap years: 2028-02-29 passes, 2026-02-29 does not.
bool isCalendarDay(int year, int month, int day) {
    using namespace std::chrono;
    return year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                          std::chrono::day{static_cast<unsigned>(day)}}
        .ok();
}

// Exactly the digits and separators of the pattern ('9' a digit), nothing before or after.
bool hasForm(const std::string& text, const std::string& pattern) {
    if (text.size() != pattern.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // A '9' in the pattern takes any digit; any other character must match itself.
        if (pattern[i] == '9' ? !digit : text[i] != pattern[i]) {
            return false;
        }
    }
    return true;
}

// Call only after hasForm has passed, because std::stoi throws when it finds no digits.
int number(const std::string& text, std::size_t at, std::size_t length) {
    return std::stoi(text.substr(at, length));
}

} // namespace

std::string clockText(const ClockRecord& clock) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %02d:%02d", dayText(clock).c_str(), clock.hour,
                  clock.minute);
    return text;
}

std::string dayText(const ClockRecord& clock) {
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", kYearBase + clock.year, clock.month,
                  clock.day);
    return text;
}

std::optional<ClockRecord> parseDay(const std::string& text) {
    if (!hasForm(text, "9999-99-99")) {
        return std::nullopt;
    }
    ClockRecord day;
    const int year = number(text, 0, 4);
    day.month = number(text, 5, 2);
    day.day = number(text, 8, 2);
    // The year must fit the two-digit offset, 0 to 99, before the day is accepted.
    if (year < kYearBase || year > kYearBase + 99 || !isCalendarDay(year, day.month, day.day)) {
        return std::nullopt;
    }
    day.year = year - kYearBase;
    return day;
}

std::optional<ClockRecord> parseClock(const std::string& text) {
    if (!hasForm(text, "9999-99-99 99:99")) {
        return std::nullopt;
    }
    std::optional<ClockRecord> clock = parseDay(text.substr(0, 10));
    if (!clock) {
        return std::nullopt;
    }
    // In "2026-12-16 03:37" the hour starts at index 11 and the minute at 14.
    clock->hour = number(text, 11, 2);
    clock->minute = number(text, 14, 2);
    if (clock->hour > 23 || clock->minute > 59) {
        return std::nullopt;
    }
    return clock;
}

ClockRecord computerClock() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    ClockRecord clock;
    // tm_year counts from 1900 and tm_mon from 0, so 2026 arrives as 126 and December as 11.
    clock.year = local.tm_year + 1900 - kYearBase;
    clock.month = local.tm_mon + 1;
    clock.day = local.tm_mday;
    clock.hour = local.tm_hour;
    clock.minute = local.tm_min;
    return clock;
}

} // namespace dravlin::cli
