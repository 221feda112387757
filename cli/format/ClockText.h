#pragma once

#include "Records.h"

#include <optional>
#include <string>

namespace dravlin::cli {

// "2026-12-16 03:37"; the second is never sent nor read.
std::string clockText(const ClockRecord& clock);
// "2026-12-16".
std::string dayText(const ClockRecord& clock);

// "YYYY-MM-DD HH:MM" as a calendar date and time from 2000 to 2099; none otherwise.
std::optional<ClockRecord> parseClock(const std::string& text);
// "YYYY-MM-DD", the time left 0.
std::optional<ClockRecord> parseDay(const std::string& text);

// The computer's local time, to the minute.
ClockRecord computerClock();

} // namespace dravlin::cli
