#pragma once

#include <cstdint>
#include <string>

namespace dravlin {

// A 32-bit amount has at most ten digits, so no count of decimals beyond nine means anything. The
// helpers take a count outside 0..kMaxDecimals as the nearest end of that range.
constexpr int kMaxDecimals = 9;

// Decimal text to an integer in units of 10^-decimals: "," and "." mark the point, extra decimals
// are dropped (not rounded), every other character is skipped. Saturates at the 32-bit limits.
std::int32_t parseAmount(const std::string& text, int decimals);

// An integer in units of 10^-decimals as text with a "." before the last decimals digits.
std::string formatAmount(std::int32_t value, int decimals);

} // namespace dravlin
