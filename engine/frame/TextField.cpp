/*
 * Finds the first byte that a command may not carry and reports it. Two predicates, one for
 * parameter text and one for a raw payload, feed the same search, which yields a position or npos.
 * The two check functions turn a position into a thrown TextFieldError, whose wording is built
 * when message() is called.
 */
#include "TextField.h"

#include "Text.h"

#include <algorithm>
#include <cstdio>

namespace dravlin {

namespace {

template <typename Allowed> std::size_t firstRefused(std::string_view text, Allowed allowed) {
    const auto found = std::find_if_not(text.begin(), text.end(), allowed);
    return found == text.end() ? std::string_view::npos
                               : static_cast<std::size_t>(found - text.begin());
}

} // namespace

std::string TextFieldError::message() const {
    if (character != 0) {
        return field + " sadrzi znak " + characterName(character) + " koji kodna strana " +
               codePage + " nema";
    }
    // Two hex digits fill five of the eight places with the terminator: byte 27 gives "0x1B".
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(byte));
    return field + " sadrzi nedozvoljen znak " + hex;
}

bool isTextByte(char byte) {
    // A plain char may be signed; 0xE6 would then be negative, fail the 0x20 test and be refused.
    const auto b = static_cast<unsigned char>(byte);
    return b >= 0x20 && b != 0x7F && byte != ctl::Backslash;
}

bool isRawRequestByte(char byte) {
    return byte != ctl::ESC && byte != ctl::Backslash && byte != '\0' && byte != ctl::XON &&
           byte != ctl::XOFF;
}

std::size_t forbiddenByteAt(std::string_view text) {
    return firstRefused(text, isTextByte);
}

std::size_t forbiddenRawByteAt(std::string_view payload) {
    return firstRefused(payload, isRawRequestByte);
}

void checkRawRequest(std::string_view payload) {
    if (const std::size_t at = forbiddenRawByteAt(payload); at != std::string_view::npos) {
        throw TextFieldError{"komanda", static_cast<unsigned char>(payload[at])};
    }
}

void checkParams(const ParamList& params) {
    for (std::size_t i = 0; i < params.size(); ++i) {
        const std::string& value = params[i].value;
        const std::size_t at = forbiddenByteAt(value);
        if (at != std::string_view::npos) {
            // Positions count from 1: an unnamed params[0] is reported as "parametar 1".
            throw TextFieldError{params[i].field.empty() ? "parametar " + std::to_string(i + 1)
                                                         : params[i].field,
                                 static_cast<unsigned char>(value[at])};
        }
    }
}

std::string asTheRegisterReads(std::string_view payload) {
    std::string read;
    std::copy_if(payload.begin(), payload.end(), std::back_inserter(read),
                 [](char c) { return c != ctl::XON && c != ctl::XOFF; });
    return read;
}

} // namespace dravlin
