#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

// The register's texts are single bytes in Windows-1250 (Serbian Latin): how the Qt programs
// convert between them and QString (Cp1250Text.h does it for UTF-8 in the programs without Qt).
// Every byte value survives the round trip.

// Each byte to its character; the five bytes the code page leaves unassigned (0x81, 0x83, 0x88,
// 0x90, 0x98) become the control characters of the same number, as the platform decodes them.
QString decodeCp1250(std::string_view bytes);

// Each character to its byte; a character the code page cannot carry becomes "?". Only for text
// read here and never sent as text (an amount, a barcode to look up).
std::string encodeCp1250(const QString& text);

// A text for the register, each character to its byte.
// @throws dravlin::TextFieldError naming the field and the first character the code page lacks
std::string encodeCp1250(const QString& text, const std::string& field);

// The first character of the text the code page lacks; none when every one has its byte.
std::optional<char32_t> missingCp1250Character(const QString& text);
