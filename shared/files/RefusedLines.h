#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dravlin {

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
