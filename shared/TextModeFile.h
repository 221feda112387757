#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dravlin {

// The caption of the message box for a text file that cannot be opened.
inline constexpr const char* kFileErrorCaption = "Greska";

// "Problem pri otvaranju fajla: " and the path as given.
std::string fileOpenMessage(const std::string& path);

// Hands over a file piece by piece as a 249-byte line reader takes it from a text-mode stream:
// CR LF read as LF, each piece up to and including the next LF, or 249 bytes when the line is
// longer. Each piece is handed over as the text it makes, which ends at its first NUL byte (the
// piece's length in the file does not change). A read error ends the pieces where it happened.
// False, with onPiece never called, when the file cannot be opened.
bool forEachTextPiece(const std::string& path,
                      const std::function<void(std::string_view piece)>& onPiece);
// The same, telling each piece's line: counted from 1 by line ends, so the pieces of a long line
// share its number.
bool forEachTextPiece(const std::string& path,
                      const std::function<void(std::string_view piece, int line)>& onPiece);

// A line of a file that was read but not taken, and why, in the user's words.
struct RefusedLine {
    int line = 0;
    std::string reason;
};

// "red 3: naziv artikla sadrzi nedozvoljen znak 0x1B", one refused line a line of text.
std::string refusedLinesText(const std::vector<RefusedLine>& refused);

// What the user is told after a load that left lines out: the path as given, then the lines.
std::string refusedLinesMessage(const std::string& path, const std::vector<RefusedLine>& refused);

// The reason a name read from a file could never be sent in a sale or article line, empty when
// it can be.
std::string unsendableName(std::string_view name);

} // namespace dravlin
