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
            if (pointSeen && remaining >= 0) {
                --remaining;
            }
            if (remaining >= 0 && value <= kMax) {
                value = value * 10 + (c - '0');
            }
        }
    }
    for (; remaining > 0 && value <= kMax; --remaining) {
        value *= 10;
    }
    return static_cast<std::int32_t>(value > kMax ? kMax : value);
}

std::string formatAmount(std::int32_t value, int decimals) {
    // The sign goes in front of the whole amount, so -5 reads -0.05 and not 0.0-5.
    const long long wide = value;
    std::string s = std::to_string(wide < 0 ? -wide : wide);
    const std::string sign = wide < 0 ? "-" : "";
    const auto places = static_cast<std::size_t>(boundedDecimals(decimals));
    if (places == 0) {
        return sign + s;
    }
    if (s.size() > places) {
        s.insert(s.size() - places, ".");
        return sign + s;
    }
    return sign + "0." + std::string(places - s.size(), '0') + s;
}

} // namespace dravlin
