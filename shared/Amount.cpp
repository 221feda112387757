/*
 * Converts between decimal text and integers scaled by a power of ten; the two readers and the
 * writer share one clamp on the decimals count. parseAmount skips what it does not know and caps
 * the result, while readExactAmount refuses the text instead. Both check the running value against
 * a limit before it grows again, so a long run of digits cannot overflow the long long.
 */
#include "Amount.h"

#include <algorithm>
#include <limits>

namespace dravlin {

namespace {

int boundedDecimals(int decimals) {
    return std::clamp(decimals, 0, kMaxDecimals);
}

} // namespace

std::int32_t parseAmount(const std::string& text, int decimals) {
    constexpr long long kMax = std::numeric_limits<std::int32_t>::max();
    long long value = 0;
    int remaining = boundedDecimals(decimals);
    bool pointSeen = false;
    for (char c : text) {
        if (c == '.' || c == ',') {
            pointSeen = true;
        } else if (c >= '0' && c <= '9') {
            // The count drops to -1 at the first surplus decimal and stays there, which shuts out
            // the rest: 12.345 with two decimals gives 1234.
            if (pointSeen && remaining >= 0) {
                --remaining;
            }
            if (remaining >= 0 && value <= kMax) {
                value = value * 10 + (c - '0');
            }
        }
    }
    // Pads the missing decimals: 12.5 with two decimals arrives as 125 and leaves as 1250.
    for (; remaining > 0 && value <= kMax; --remaining) {
        value *= 10;
    }
    return static_cast<std::int32_t>(value > kMax ? kMax : value);
}

std::optional<std::int32_t> readExactAmount(std::string_view text, int decimals, std::int32_t max) {
    const auto places = static_cast<std::size_t>(boundedDecimals(decimals));
    const std::size_t point = text.find_first_of(".,");
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    auto digitsOnly = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // A second separator lands in the fraction and fails the digit test there.
    if (whole.empty() || !digitsOnly(whole) || !digitsOnly(fraction) ||
        (point != std::string_view::npos && (fraction.empty() || fraction.size() > places))) {
        return std::nullopt;
    }
    long long value = 0;
    for (std::size_t i = 0; i < whole.size() + places; ++i) {
        const char c = i < whole.size()                     ? whole[i]
                       : i - whole.size() < fraction.size() ? fraction[i - whole.size()]
                                                            : '0';
        value = value * 10 + (c - '0');
        if (value > max) {
            return std::nullopt;
        }
    }
    return static_cast<std::int32_t>(value);
}

std::string formatAmount(std::int32_t value, int decimals) {
    // The sign goes in front of the whole amount, so -5 reads -0.05 and not 0.0-5.
    const long long wide = value;
    // Negated in the wider type because the lowest 32-bit value has no positive 32-bit
    // counterpart.
    std::string s = std::to_string(wide < 0 ? -wide : wide);
    const std::string sign = wide < 0 ? "-" : "";
    const auto places = static_cast<std::size_t>(boundedDecimals(decimals));
    if (places == 0) {
        return sign + s;
    }
    // Strictly longer, so 50 with two decimals takes the last return and reads 0.50, not .50.
    if (s.size() > places) {
        s.insert(s.size() - places, ".");
        return sign + s;
    }
    return sign + "0." + std::string(places - s.size(), '0') + s;
}

} // namespace dravlin
