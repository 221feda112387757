#pragma once

#include <cstdint>
#include <string>

namespace dravlin {

// The register counts years from 2000 and holds two digits of them.
constexpr std::int32_t kYearBase = 2000;

// The register's date-time; year counts from kYearBase. second is never sent nor read.
struct ClockRecord {
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    std::int32_t day = 0;
    std::int32_t month = 0;
    std::int32_t year = 0;

    bool operator==(const ClockRecord&) const = default;
};

// One article (PLU). extra1 and extra2 are the fifth and sixth numbers of a read answer, held as
// read and never sent.
struct ArticleRecord {
    std::string name;
    std::int32_t price = 0; // hundredths
    std::int32_t taxRate = 0;
    std::int32_t extra1 = 0;
    std::int32_t extra2 = 0;
    std::int32_t unit = 0; // index into the unit list

    bool operator==(const ArticleRecord&) const = default;
};

} // namespace dravlin
