// The piece reader both file readers stand on: the 249-byte line reader of a text-mode stream. The
// article and product files test only their own field rules on top of it.
#include "TextModeFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace dravlin;

namespace {

using Pieces = std::vector<std::pair<std::string, int>>; // each piece's text and line

// Writes the bytes to a file of its own and reads them back through forEachTextPiece. Each view is
// copied into a std::string, so the result does not depend on how long the reader keeps its
// buffer. A failed read is recorded as a failure, and the pieces gathered so far are still
// returned.
Pieces piecesOf(const std::string& bytes) {
    const TempFolder folder("pieces.txt");
    Pieces pieces;
    EXPECT_TRUE(forEachTextPiece(folder.write(bytes), [&pieces](std::string_view piece, int line) {
        pieces.emplace_back(std::string(piece), line);
    }));
    return pieces;
}

// The cut counts bytes of the file after CR LF has become LF, the line end included. In the row
// with a NUL after 10 letters, the first piece uses up 10 + 1 + 238 bytes, which leaves 289 - 238
// = 51 letters for the second.
TEST(TextPieces, LinesArePiecesOfAtMost249Bytes) {
    using namespace std::string_literals;
    Pieces mebibyte(4211, {std::string(249, 'x'), 1}); // 4211 x 249 = 1 MiB less 37 bytes
    mebibyte.push_back({std::string(37, 'x') + "\n", 1});
    mebibyte.push_back({"So\n", 2});
    const struct {
        const char* what;
        std::string bytes;
        Pieces pieces;
    } cases[] = {
        {"CR LF read as LF", "ab\r\ncd\r\n", {{"ab\n", 1}, {"cd\n", 2}}},
        {"LF line ends", "ab\ncd\n", {{"ab\n", 1}, {"cd\n", 2}}},
        {"a last line without line end", "ab\ncd", {{"ab\n", 1}, {"cd", 2}}},
        {"a blank line is a piece of its own",
         "ab\r\n\r\ncd\r\n",
         {{"ab\n", 1}, {"\n", 2}, {"cd\n", 3}}},
        {"an empty file", "", {}},
        {"a lone CR is no line end", "a\rb\r", {{"a\rb\r", 1}}},
        {"CR CR LF keeps the first CR", "a\r\r\n", {{"a\r\n", 1}}},
        {"a 300-byte line is cut after 249 bytes",
         std::string(299, 'a') + "\r\n",
         {{std::string(249, 'a'), 1}, {std::string(50, 'a') + "\n", 1}}},
        {"CR LF across the cut reads as one line end first",
         std::string(248, 'b') + "\r\nc\r\n",
         {{std::string(248, 'b') + "\n", 1}, {"c\n", 2}}},
        {"a line of exactly 249 bytes leaves its line end alone",
         std::string(249, 'b') + "\r\nc\r\n",
         {{std::string(249, 'b'), 1}, {"\n", 1}, {"c\n", 2}}},
        {"a NUL ends the text of its piece; the next line is read as usual",
         "So\0k\nHleb\n"s,
         {{"So", 1}, {"Hleb\n", 2}}},
        {"a line that is only a NUL", "\0\nb\n"s, {{"", 1}, {"b\n", 2}}},
        {"a NUL does not move the 249-byte cut",
         std::string(10, 'a') + '\0' + std::string(289, 'b') + "\n",
         {{std::string(10, 'a'), 1}, {std::string(51, 'b') + "\n", 1}}},
        {"a line of a mebibyte", std::string(1 << 20, 'x') + "\nSo\n", mebibyte},
    };
    for (const auto& c : cases) {
        const Pieces pieces = piecesOf(c.bytes);
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
        EXPECT_EQ(pieces.size(), c.pieces.size()) << c.what;
        EXPECT_TRUE(pieces == c.pieces) << c.what;
    }
}

TEST(TextPieces, AFileThatCannotBeOpenedGivesNoPiece) {
    int calls = 0;
    // This callback takes the text alone; the one in piecesOf takes the line number as well.
    EXPECT_FALSE(
        forEachTextPiece("/nonexistent/dravlin/none.txt", [&calls](std::string_view) { ++calls; }));
    EXPECT_EQ(calls, 0);
}

} // namespace
