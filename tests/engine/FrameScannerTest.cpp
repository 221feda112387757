// The one frame rule of the line: where a frame starts and ends, what is stray, what is given up.
#include "FrameScanner.h"
#include "Frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dravlin;

namespace {

const std::string E = "\x1B";
const std::string EP = "\x1BP";

// The pieces as text, "F[...]" for a frame, "S[...]" for stray bytes (neighbouring runs as one:
// how a stream arrives in pieces does not split a run in meaning), "C[...]" for a frame given up.
std::string describe(const std::vector<FrameScanner::Piece>& pieces) {
    std::string text;
    char last = 0;
    for (const auto& piece : pieces) {
        const char mark = piece.kind == FrameScanner::Kind::Frame   ? 'F'
                          : piece.kind == FrameScanner::Kind::Stray ? 'S'
                                                                    : 'C';
        if (mark == 'S' && last == 'S') {
            text.insert(text.size() - 1, piece.bytes);
        } else {
            text += std::string(1, mark) + "[" + piece.bytes + "]";
        }
        last = mark;
    }
    return text;
}

std::vector<FrameScanner::Piece> scanAll(FrameScanner& scanner, const std::string& bytes,
                                         std::size_t chunk) {
    std::vector<FrameScanner::Piece> pieces;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        for (auto& piece : scanner.feed(bytes.substr(at, chunk))) {
            pieces.push_back(std::move(piece));
        }
    }
    for (auto& piece : scanner.finish()) {
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

TEST(FrameScannerTest, CutsTheStreamIntoFramesStrayRunsAndFramesGivenUp) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string pieces;
    };
    const Case cases[] = {
        {"a whole frame", EP + "$cB8" + E + "\\", "F[" + EP + "$cB8" + E + "\\]"},
        {"a backslash inside ends the frame there", EP + "$Hli\\ne" + E + "\\",
         "F[" + EP + "$Hli\\]S[ne" + E + "\\]"},
        {"ESC P twice: the first frame is given up", EP + "old" + EP + "new" + E + "\\",
         "C[" + EP + "old]F[" + EP + "new" + E + "\\]"},
        {"a frame cut by the end of the input", EP + "$C24\x1F", "C[" + EP + "$C24\x1F]"},
        {"junk before", "xy\x05\xC1" + EP + "ab\\", "S[xy\x05\xC1]F[" + EP + "ab\\]"},
        {"junk after", EP + "ab\\" + "\x41", "F[" + EP + "ab\\]S[\x41]"},
        {"ESC without P starts nothing", E + "x" + EP + "a\\", "S[" + E + "x]F[" + EP + "a\\]"},
        {"ESC ESC P: the second ESC starts the frame", E + EP + "a\\",
         "S[" + E + "]F[" + EP + "a\\]"},
        {"a backslash outside a frame is stray", "a\\b", "S[a\\b]"},
        {"ENQ inside a frame is data", EP + "a\x05" + "b\\", "F[" + EP + "a\x05" + "b\\]"},
        {"a lone ESC at the end", "A" + E, "S[A" + E + "]"},
        {"nothing", "", ""},
        {"two frames back to back", EP + "a\\" + EP + "b\\", "F[" + EP + "a\\]F[" + EP + "b\\]"},
    };
    for (const Case& c : cases) {
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
            FrameScanner scanner;
            EXPECT_EQ(describe(scanAll(scanner, c.bytes, chunk)), c.pieces)
                << c.what << ", fed " << chunk << " at a time";
            EXPECT_EQ(scanner.held(), "") << c.what;
        }
    }
}

// 1024 bytes is the most a frame may have: one that reaches it without its end is given up, and
// what follows is stray up to the next frame start.
TEST(FrameScannerTest, AFrameIsBoundedAt1024Bytes) {
    const std::string longest = EP + std::string(1021, 'x') + "\\";
    const std::string tooLong = EP + std::string(1022, 'x');
    struct Case {
        const char* what;
        std::string bytes;
        std::string pieces;
    };
    const Case cases[] = {
        {"the longest frame", longest, "F[" + longest + "]"},
        {"one byte more", tooLong + "yz\\" + EP + "a\\",
         "C[" + tooLong + "]S[yz\\]F[" + EP + "a\\]"},
    };
    for (const Case& c : cases) {
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{700}, std::size_t{4096}}) {
            FrameScanner scanner;
            EXPECT_EQ(describe(scanAll(scanner, c.bytes, chunk)), c.pieces)
                << c.what << ", fed " << chunk << " at a time";
        }
    }
    EXPECT_EQ(tooLong.size(), 1024u);
}

TEST(FrameScannerTest, HoldsAFrameBegunUntilItEnds) {
    FrameScanner scanner;
    EXPECT_EQ(describe(scanner.feed("A" + E)), "S[A]");
    EXPECT_EQ(scanner.held(), E);
    EXPECT_FALSE(scanner.inFrame());
    EXPECT_EQ(describe(scanner.feed("P$C")), "");
    EXPECT_EQ(scanner.held(), EP + "$C");
    EXPECT_TRUE(scanner.inFrame());
    EXPECT_EQ(describe(scanner.feed("26" + E + "\\B")), "F[" + EP + "$C26" + E + "\\]S[B]");
    EXPECT_EQ(scanner.held(), "");
    EXPECT_EQ(describe(scanner.finish()), "");
}

// The engine takes the last frame a read began as its reply, ended or not.
TEST(FrameScannerTest, TheReplyFrameOfARead) {
    struct Case {
        std::string read;
        std::string frame;
    };
    const Case cases[] = {
        {wrapFrame("*u"), wrapFrame("*u")},
        {"\xC1\xC1" + wrapFrame("*u"), wrapFrame("*u")},
        {EP + "old" + wrapFrame("*u"), wrapFrame("*u")},
        {"\xC1" + EP + "*U1", EP + "*U1"},
        {"AB", "AB"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(replyFrameIn(c.read), c.frame) << c.read;
    }
    const ReplyRead read = scanReply("\xC1" + E + "x" + wrapFrame("#w"));
    EXPECT_EQ(read.frame, wrapFrame("#w"));
    EXPECT_EQ(read.stray, "\xC1" + E + "x");
}

} // namespace
