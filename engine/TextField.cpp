/*
 * Refuses parameter values with bytes the request frame reserves. checkParams runs forbiddenByteAt
 * over the values in order and stops at the first hit. The TextFieldError it throws carries the
 * field's name and the byte, which message turns into text for the user.
 */
#include "TextField.h"

#include "Text.h"

#include <algorithm>
#include <cstdio>

namespace dravlin {

std::string TextFieldError::message() const {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(byte));
    return field + " sadrzi nedozvoljen znak " + hex;
}

std::size_t forbiddenByteAt(std::string_view text, bool tabSeparatesValues) {
    static constexpr char kBytes[] = {ctl::ESC, ctl::Backslash, ctl::US, ctl::LF,
                                      ctl::XON, ctl::XOFF,      '\0'};
    // The explicit length keeps the closing NUL in the set; built from the pointer alone, the view
    // would end before it.
    constexpr std::string_view kAlways{kBytes, sizeof kBytes};
    const auto found = std::find_if(text.begin(), text.end(), [&](char c) {
        return kAlways.find(c) != std::string_view::npos || (tabSeparatesValues && c == ctl::TAB);
    });
    return found == text.end() ? std::string_view::npos
                               : static_cast<std::size_t>(found - text.begin());
}

void checkParams(const ParamList& params) {
    // Settled over the whole list first, because a TAB-terminated price also bars TAB from the
    // article name sent ahead of it.
    const bool tabSeparates = std::any_of(params.begin(), params.end(), [](const CommandParam& p) {
        return p.kind == ParamKind::TabTerminated;
    });
    for (std::size_t i = 0; i < params.size(); ++i) {
        const std::string& value = params[i].value;
        const std::size_t at = forbiddenByteAt(value, tabSeparates);
        if (at != std::string_view::npos) {
            throw TextFieldError{params[i].field.empty() ? "parametar " + std::to_string(i + 1)
                                                         : params[i].field,
                                 static_cast<unsigned char>(value[at])};
        }
    }
}

} // namespace dravlin
