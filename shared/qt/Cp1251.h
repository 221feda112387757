#pragma once

#include <QString>

#include <string>
#include <string_view>

// The same bytes read as Windows-1251 (Cyrillic), for the fiscal header's second display: a
// register sold in a Cyrillic market prints its header from these bytes.

// Each byte to its character; the one byte the code page leaves unassigned (0x98) becomes the
// control character of the same number.
QString decodeCp1251(std::string_view bytes);

// Each character to its byte; a character the code page cannot carry becomes "?".
std::string encodeCp1251(const QString& text);
