#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

// The same bytes read as Windows-1251 (Cyrillic), for the fiscal header's second display: a
// register sold in a Cyrillic market prints its header from these bytes.

// Each byte to its character; the one byte the code page leaves unassigned (0x98) becomes the
// control character of the same number.
QString decodeCp1251(std::string_view bytes);

// Each character to its byte; a character the code page cannot carry becomes "?". Only for text
// read here and never sent as text (an amount, a barcode to look up).
std::string encodeCp1251(const QString& text);

// A text for the register, each character to its byte.
// @throws dravlin::TextFieldError naming the field and the first character the code page lacks
std::string encodeCp1251(const QString& text, const std::string& field);

// The first character of the text the code page lacks; none when every one has its byte.
std::optional<char32_t> missingCp1251Character(const QString& text);
