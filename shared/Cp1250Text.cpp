/*
 * Translates between Windows-1250 bytes and UTF-8 through one table for the bytes from 0x80 up;
 * ASCII passes straight through. The functions that take UTF-8 walk it with nextCharacter, which
 * moves a shared position one character at a time, and stop at the first failure. utf8ToCp1250 and
 * cp1250RefusalOf apply the same two tests, so a text the first turns down gets its reason from
 * the second.
 */
#include "Cp1250Text.h"

#include "Cp1250Table.h"
#include "Text.h"

#include <algorithm>
#include <cstdio>

namespace dravlin {

namespace {

// The next character of strict UTF-8, or none: every character has exactly one encoding, so an
// overlong form (C0 AF for "/", C0 80 for NUL) cannot slip a byte past a check made on the text.
// On failure `at` stands at the offending byte.
std::optional<char32_t> nextCharacter(std::string_view text, std::size_t& at) {
    // Reads text[at] unchecked, so callers must keep at below text.size().
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    int more = 0;
    char32_t c = 0;
    char32_t least = 0;
    // C0 and C1 are left out because they could only start overlong forms; F5 and up would pass
    // U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        c = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        c = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        c = lead & 0x07;
        least = 0x10000;
    } else {
        return std::nullopt;
    }
    // Works on a copy of the position: at moves only on success, so a cut sequence is reported at
    // its lead byte.
    std::size_t next = at + 1;
    for (int i = 0; i < more; ++i, ++next) {
        if (next >= text.size() || (static_cast<unsigned char>(text[next]) & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Each continuation byte adds six bits: D0 96 starts as 0x10 and becomes 0x416.
        c = (c << 6) | (static_cast<unsigned char>(text[next]) & 0x3F);
    }
    // The lead byte alone does not rule out every bad value: E0 80 AF decodes to 0x2F, below the
    // 0x800 a three-byte form must reach.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return std::nullopt;
    }
    at = next;
    return c;
}

std::optional<char> byteOf(char32_t c) {
    if (c < 0x80) {
        return static_cast<char>(c);
    }
    const auto found = std::find(kCp1250UpperHalf.begin(), kCp1250UpperHalf.end(), c);
    if (found == kCp1250UpperHalf.end()) {
        return std::nullopt;
    }
    // The table index is the distance from 0x80, the reverse of the lookup in cp1250ToUtf8.
    return static_cast<char>(0x80 + (found - kCp1250UpperHalf.begin()));
}

} // namespace

std::string cp1250ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        out += utf8Of(byte < 0x80 ? char32_t{byte} : char32_t{kCp1250UpperHalf[byte - 0x80]});
    }
    return out;
}

std::optional<Cp1250Refusal> cp1250RefusalOf(std::string_view utf8) {
    std::size_t at = 0;
    while (at < utf8.size()) {
        // Kept because nextCharacter has already stepped past a character that turns out to have
        // no byte.
        const std::size_t start = at;
        const std::optional<char32_t> c = nextCharacter(utf8, at);
        if (!c) {
            Cp1250Refusal refusal;
            refusal.offset = at;
            refusal.notUtf8 = true;
            refusal.byte = static_cast<unsigned char>(utf8[at]);
            return refusal;
        }
        if (!byteOf(*c)) {
            Cp1250Refusal refusal;
            refusal.offset = start;
            refusal.character = *c;
            return refusal;
        }
    }
    return std::nullopt;
}

std::string describeRefusal(const Cp1250Refusal& refusal) {
    if (refusal.notUtf8) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(refusal.byte));
        // The offset counts from 0 and the message from 1, so offset 3 is shown as 4.
        return std::string("is not valid UTF-8 (byte ") + byte + " at " +
               std::to_string(refusal.offset + 1) + ")";
    }
    return "holds " + characterName(refusal.character) + ", a character Windows-1250 cannot hold";
}

std::optional<std::string> utf8ToCp1250(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::optional<char32_t> c = nextCharacter(text, at);
        if (!c) {
            return std::nullopt;
        }
        const std::optional<char> byte = byteOf(*c);
        if (!byte) {
            return std::nullopt;
        }
        out += *byte;
    }
    return out;
}

bool looksLikeUtf8(std::string_view bytes) {
    bool beyondAscii = false;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::optional<char32_t> c = nextCharacter(bytes, at);
        if (!c) {
            return false;
        }
        // Pure ASCII and empty input end as false, since they read the same in both encodings.
        beyondAscii = beyondAscii || *c >= 0x80;
    }
    return beyondAscii;
}

} // namespace dravlin
