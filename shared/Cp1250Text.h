#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dravlin {

// The register's single-byte texts and UTF-8, for the programs without Qt (a terminal, JSON).

// Every byte to its character in UTF-8; every byte value has one.
std::string cp1250ToUtf8(std::string_view bytes);

// Why a UTF-8 text cannot become the register's bytes: the first byte that is not strict UTF-8
// (an overlong form such as C0 AF for "/", a surrogate, a cut or stray sequence, beyond U+10FFFF),
// or the first character Windows-1250 has no byte for.
struct Cp1250Refusal {
    std::size_t offset = 0; // from 0, in the UTF-8 text
    bool notUtf8 = false;
    unsigned char byte = 0; // the byte that breaks UTF-8
    char32_t character = 0; // the character the code page lacks
};

// None when every character has its byte.
std::optional<Cp1250Refusal> cp1250RefusalOf(std::string_view utf8);

// In words for a user, after the text's name: "holds "Ж" (U+0416), a character Windows-1250
// cannot hold" or "is not valid UTF-8 (byte 0xC0 at 4)".
std::string describeRefusal(const Cp1250Refusal& refusal);

// Every character to its byte. None when the text is not strict UTF-8 or holds a character the
// code page cannot carry: a text for the register is never changed on the way.
std::optional<std::string> utf8ToCp1250(std::string_view text);

// True when the bytes are strict UTF-8 and hold at least one character beyond ASCII: a file that
// is meant as UTF-8 (Windows-1250 letters are single bytes from 0x80 up, which UTF-8 never leaves
// alone, so real Windows-1250 text beyond ASCII is practically never valid UTF-8).
bool looksLikeUtf8(std::string_view bytes);

} // namespace dravlin
