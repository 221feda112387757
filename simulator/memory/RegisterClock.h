#pragma once

#include "Records.h"

#include <cstdint>
#include <functional>

namespace dravlin::sim {

// A calendar date-time with the full year.
struct DateTime {
    int year = kYearBase;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const DateTime&) const = default;
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);
// Years 2000 to 2099 only: the line carries the year as years since 2000.
bool isValidDate(int year, int month, int day);
bool isValidDateTime(const DateTime& time);

// Seconds since 1970-01-01 00:00 on the civil calendar (no time zone involved), and back.
std::int64_t toCivilSeconds(const DateTime& time);
DateTime fromCivilSeconds(std::int64_t seconds);

// The host's local time as civil seconds.
std::int64_t hostLocalSeconds();

// The register's clock: it ticks with the host clock and keeps its own offset from it, as a
// battery clock that was once set by hand.
class RegisterClock {
public:
    using HostTime = std::function<std::int64_t()>;

    // Without a host time source the host's local time is used.
    explicit RegisterClock(HostTime hostTime = {});

    DateTime now() const;
    std::int64_t nowSeconds() const;
    // Sets the date and time; the seconds start at 0.
    void set(const DateTime& time);
    void shift(std::int64_t seconds);
    std::int64_t offsetSeconds() const { return offset_; }

private:
    HostTime hostTime_;
    std::int64_t offset_ = 0;
};

} // namespace dravlin::sim
