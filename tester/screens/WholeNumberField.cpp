/*
 * Reads text digit by digit into a checked 32-bit number, and wraps that for an edit field so that
 * the caller's value changes only on success.
 */
#include "WholeNumberField.h"

#include <QLineEdit>

#include <limits>

std::optional<std::int32_t> readWholeNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    qsizetype at = 0;
    bool negative = false;
    if (at < trimmed.size() && (trimmed[at] == u'+' || trimmed[at] == u'-')) {
        negative = trimmed[at] == u'-';
        ++at;
    }
    // Nothing left here means either a blank field or a lone sign.
    if (at == trimmed.size()) {
        return std::nullopt;
    }
    constexpr long long kLimit = std::numeric_limits<std::int32_t>::max();
    long long magnitude = 0;
    for (; at < trimmed.size(); ++at) {
        const char16_t c = trimmed[at].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + (c - u'0');
        // One above the limit stays allowed until the sign is applied, since "-2147483648" has the
        // magnitude 2147483648. Leaving the loop here also keeps a long run of digits from
        // overflowing magnitude.
        if (magnitude > kLimit + 1) {
            return std::nullopt;
        }
    }
    const long long value = negative ? -magnitude : magnitude;
    if (value > kLimit || value < std::numeric_limits<std::int32_t>::min()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

bool takeWholeNumber(QLineEdit& edit, Prompts& prompts, std::int32_t& value) {
    if (const auto number = readWholeNumber(edit.text())) {
        value = *number;
        return true;
    }
    prompts.showMessage(QStringLiteral("Please enter an integer."));
    edit.setFocus();
    edit.selectAll();
    return false;
}
