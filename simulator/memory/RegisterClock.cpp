/*
 * Converts between calendar dates and a running count of seconds, and builds an adjustable clock
 * on that count. RegisterClock stores no time of its own: it adds offset_ to the host's seconds on
 * each reading, and set and shift change just the offset. The conversions do not validate, so
 * callers test a date with isValidDateTime where it may be wrong.
 */
#include "RegisterClock.h"

#include <ctime>

namespace dravlin::sim {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count with the previous year, which puts the leap day at the year's
    // end.
    y -= m <= 2 ? 1 : 0;
    // Division must round down for negative years too: year -1 belongs to era -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March; the fraction reproduces the month lengths, giving 0 for 1 March and 31
    // for 1 April.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days. For 1970-01-01 the era is 4 and doe is 135080; 584388 + 135080 -
    // 719468 gives day 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of daysFromCivil, with the same March-based year.
void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Leap days are taken out first so that dividing by 365 yields the year within the era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0));
}

} // namespace

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        // Zero days makes isValidDate refuse a bad month whatever the day is.
        return 0;
    }
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool isValidDate(int year, int month, int day) {
    return year >= kYearBase && year <= kYearBase + 99 && day >= 1 &&
           day <= daysInMonth(year, month);
}

bool isValidDateTime(const DateTime& time) {
    return isValidDate(time.year, time.month, time.day) && time.hour >= 0 && time.hour <= 23 &&
           time.minute >= 0 && time.minute <= 59 && time.second >= 0 && time.second <= 59;
}

std::int64_t toCivilSeconds(const DateTime& time) {
    const std::int64_t days = daysFromCivil(time.year, static_cast<unsigned>(time.month),
                                            static_cast<unsigned>(time.day));
    return days * 86400 + time.hour * 3600 + time.minute * 60 + time.second;
}

DateTime fromCivilSeconds(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // C++ division cuts toward zero, so times before 1970 need a step back: -1 becomes day -1 with
    // 86399 seconds, which is 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    DateTime time;
    civilFromDays(days, time.year, time.month, time.day);
    time.hour = static_cast<int>(rest / 3600);
    time.minute = static_cast<int>(rest / 60 % 60);
    time.second = static_cast<int>(rest % 60);
    return time;
}

// This is wall-clock time, so a daylight-saving change on the host moves it, and the register's
// clock with it.
std::int64_t hostLocalSeconds() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return toCivilSeconds(DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                   local.tm_hour, local.tm_min, local.tm_sec});
}

RegisterClock::RegisterClock(HostTime hostTime) : hostTime_(std::move(hostTime)) {
    // Calling an empty std::function throws, so a default is put in before the first reading.
    if (!hostTime_) {
        hostTime_ = hostLocalSeconds;
    }
}

std::int64_t RegisterClock::nowSeconds() const {
    return hostTime_() + offset_;
}

DateTime RegisterClock::now() const {
    return fromCivilSeconds(nowSeconds());
}

void RegisterClock::set(const DateTime& time) {
    DateTime whole = time;
    whole.second = 0;
    // The offset is replaced, not added to. With the host at 10:00:30, setting 10:05:59 stores
    // 10:05:00 and an offset of 270 seconds.
    offset_ = toCivilSeconds(whole) - hostTime_();
}

void RegisterClock::shift(std::int64_t seconds) {
    offset_ += seconds;
}

} // namespace dravlin::sim
