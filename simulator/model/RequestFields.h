#pragma once

#include "RegisterClock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravlin::sim {

// Splits a request's parameters by a layout of terminators: 'U' (US), 'L' (LF), 'T' (TAB), one
// letter per field. Nothing (a missing terminator, or bytes left after the last field) means the
// request has the wrong number of parameters.
std::optional<std::vector<std::string>> splitFields(const std::string& params,
                                                    std::string_view layout);

// A strict decimal: optional "-", then 1 to 18 digits and nothing else.
std::optional<std::int64_t> parseNumber(const std::string& field);

// Parses every field as a number; nothing when one of them is not a number.
std::optional<std::vector<std::int64_t>> parseNumbers(const std::vector<std::string>& fields,
                                                      std::size_t first, std::size_t count);

// Year (since 2000), month, day, hour and minute from five fields starting at first; nothing when
// a field is not a number or the values are not a date and time of 2000 to 2099.
std::optional<DateTime> parseDateTime(const std::vector<std::string>& fields, std::size_t first);
// Year (since 2000), month and day from three fields, the time 00:00.
std::optional<DateTime> parseDate(const std::vector<std::string>& fields, std::size_t first);

} // namespace dravlin::sim
