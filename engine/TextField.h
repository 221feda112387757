#pragma once

#include "Frame.h"

#include <string>
#include <string_view>

namespace dravlin {

// A text a command was to carry holds a byte the request frame cannot carry there. Raised before
// anything is written, so the register never sees a part of the command.
struct TextFieldError {
    std::string field; // as the user knows it, e.g. "naziv artikla"
    unsigned char byte = 0;

    // "naziv artikla sadrzi nedozvoljen znak 0x1B"
    std::string message() const;
};

// Bytes no text may carry: the frame's start and end (ESC, backslash), the field terminators,
// NUL (ends the register's read) and XON/XOFF (dropped by every reader on the way). TAB counts
// only where it separates values. Returns the first such byte's position, npos when there is none.
std::size_t forbiddenByteAt(std::string_view text, bool tabSeparatesValues);

// Raises TextFieldError for the first parameter whose value the request could not carry. TAB is
// refused in every value of a request that has TAB-terminated values; a parameter without a
// field name is named by its position.
void checkParams(const ParamList& params);

} // namespace dravlin
