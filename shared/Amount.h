#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dravlin {

// A 32-bit amount has at most ten digits, so no count of decimals beyond nine means anything. The
// helpers take a count outside 0..kMaxDecimals as the nearest end of that range.
constexpr int kMaxDecimals = 9;

// Decimal text to an integer in units of 10^-decimals: "," and "." mark the point, extra decimals
// are dropped (not rounded), every other character is skipped. Saturates at the 32-bit limits.
std::int32_t parseAmount(const std::string& text, int decimals);

// The command line's strict reading: digits, then optionally "." or "," and one to `decimals`
// digits; nothing else (no sign, blank, letter or exponent). None when the text is not of that
// form or its value exceeds `max` units, so a typo never becomes a different number.
std::optional<std::int32_t> readExactAmount(std::string_view text, int decimals, std::int32_t max);

// An integer in units of 10^-decimals as text with a "." before the last decimals digits.
std::string formatAmount(std::int32_t value, int decimals);

} // namespace dravlin
