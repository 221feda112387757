#pragma once

#include <QString>

#include <string>
#include <string_view>

// The connection monitor shows every text of the line as two lines of three columns a byte, so
// that in a fixed-width font each character stands above its hexadecimal value.

// For each byte: a blank, the byte itself if it lies from 32 to 127, else ".", and a blank.
std::string formatTextLine(std::string_view bytes);

// For each byte: two upper-case hexadecimal digits and "-".
std::string formatHexLine(std::string_view bytes);

// A pane line as it is shown: control characters (a raw answer carries LF and US terminators)
// become their hexadecimal value in angle brackets, so one line of the log stays one line on
// screen.
QString paneLine(const QString& line);
