#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dravlin {

// The register's single-byte texts and UTF-8, for the programs without Qt (a terminal, JSON).

// Every byte to its character in UTF-8; every byte value has one.
std::string cp1250ToUtf8(std::string_view bytes);

// Every character to its byte. None when the text is not UTF-8 or holds a character the code page
// cannot carry: a text for the register is never changed on the way.
std::optional<std::string> utf8ToCp1250(std::string_view text);

} // namespace dravlin
