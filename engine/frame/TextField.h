#pragma once

#include "CommandParam.h"

#include <string>
#include <string_view>

namespace dravlin {

// A text a command was to carry holds a byte the request frame cannot carry there, or a character
// the register's code page cannot hold. Raised before anything is written, so the register never
// sees a part of the command.
struct TextFieldError {
    std::string field; // as the user knows it, e.g. "naziv artikla"
    unsigned char byte = 0;
    // Set instead of byte for a character the register's code page has no byte for.
    char32_t character = 0;
    const char* codePage = "Windows-1250";

    // "naziv artikla sadrzi nedozvoljen znak 0x1B", or for a character (in UTF-8)
    // "kasir sadrzi znak "Ж" (U+0416) koji kodna strana Windows-1250 nema"
    std::string message() const;
};

// The one rule for what reaches the register, by kind of text.
//
// A text (a name, a header line, a cashier...) is data printed or shown as it is: no control byte
// 0x00-0x1F (the separators, the frame's ESC, and what a printer reads as a command: CR, GS,
// FS...), no DEL 0x7F, no backslash (the frame's end). Separators are the command's, placed after
// the text, never inside it.
bool isTextByte(char byte);

// A raw request (typed in the monitor, given to dravlin send or DravlinSendCommand, read from a
// transcript) is the payload of exactly one frame: nothing in it may end or restart one (ESC,
// backslash), end the register's read (NUL) or vanish on the way (XON, XOFF). Its separators, US,
// LF and TAB, are how such a request is written, so they pass.
bool isRawRequestByte(char byte);

// The first byte of text the rule refuses; npos when there is none.
std::size_t forbiddenByteAt(std::string_view text);
std::size_t forbiddenRawByteAt(std::string_view payload);

// Raises TextFieldError (field "komanda") when the payload is not one frame's request.
void checkRawRequest(std::string_view payload);

// Raises TextFieldError for the first parameter whose value is not a text by the rule above; a
// parameter without a field name is named by its position.
void checkParams(const ParamList& params);

// XON and XOFF are dropped by every reader on the way, the register's included: what is left is
// what the register reads.
std::string asTheRegisterReads(std::string_view payload);

} // namespace dravlin
