/*
 * Covers the text form of recorded line traffic in both directions. Runs are turned into lines and
 * parsed back to equal runs, hand-written text shows what the reader tolerates and how it words
 * its errors, and the writer's file is read while still open.
 */
#include "Transcript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace dravlin;

namespace {

TEST(TranscriptTest, LinesReadBackAsTheRunsThatMadeThem) {
    // The last run gives its length of 6 because it contains a zero byte; built from the literal
    // alone, the string would end there and lose both the zero and 0xFF.
    const std::vector<LineEvent> runs = {
        {0, LineDirection::Sent, "\x05"},
        {2, LineDirection::Received, "A"},
        {1234567, LineDirection::Sent, std::string("\x1bP*u\0\xff", 6)},
    };
    std::stringstream text;
    for (const auto& run : runs) {
        text << transcriptLine(run) << "\n";
    }
    // The time is right-aligned in eight columns, and bytes without a printable character appear
    // as dots between the bars.
    EXPECT_EQ(transcriptLine(runs[1]), "       2 < 41  |A|");
    EXPECT_EQ(transcriptLine(runs[2]), " 1234567 > 1B 50 2A 75 00 FF  |.P*u..|");

    const TranscriptContent back = readTranscript(text);
    ASSERT_EQ(back.error, "");
    ASSERT_EQ(back.events.size(), runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(back.events[i].ms, runs[i].ms);
        EXPECT_EQ(back.events[i].direction, runs[i].direction);
        EXPECT_EQ(back.events[i].bytes, runs[i].bytes);
    }
}

TEST(TranscriptTest, CommentsBlankLinesAndCrLfAreTakenMistakesNamed) {
    // The text between the bars does not count: "x" does not match 05, yet the line is accepted,
    // and the last line has none. Hex digits may be lower case.
    std::stringstream good("# a note\r\n\r\n 5 > 05 |x|\r\n 7 < c1\r\n");
    const TranscriptContent content = readTranscript(good);
    EXPECT_EQ(content.error, "");
    ASSERT_EQ(content.events.size(), 2u);
    EXPECT_EQ(content.events[1].bytes, "\xc1");

    struct Bad {
        const char* text;
        const char* error;
    };
    // Comment lines count towards the line number, and columns start at 1. A group is judged
    // whole, so 123 is refused at its first digit instead of being read as 12.
    for (const Bad& b : {Bad{"x > 05", "line 1: expected the time in milliseconds"},
                         Bad{"5 = 05", "line 1: expected '>' or '<' after the time"},
                         Bad{"# ok\n5 > 0", "line 2: expected two hex digits at column 5"},
                         Bad{"5 > 123", "line 1: expected two hex digits at column 5"},
                         Bad{"5 > GG", "line 1: expected two hex digits at column 5"},
                         Bad{"5 >", "line 1: no bytes"},
                         Bad{"99999999999999999999 > 05", "line 1: the time is too large"}}) {
        std::stringstream in(b.text);
        EXPECT_EQ(readTranscript(in).error, b.error) << b.text;
    }
}

TEST(TranscriptTest, TheWriterPutsEachLineOnDiskAsItGoes) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("transcript-" +
                       std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".txt");
    TranscriptWriter writer;
    ASSERT_EQ(writer.open(path.string(), "COM1 (/dev/pts/9), 19200 baud"), "");
    ASSERT_TRUE(writer.write({3, LineDirection::Sent, "\x05"}));
    // Read while the writer still holds the file: nothing waits in a buffer.
    std::ifstream in(path);
    // The description passed to open must not come back as an event or an error, hence exactly one
    // event below.
    const TranscriptContent content = readTranscript(in);
    EXPECT_EQ(content.error, "");
    ASSERT_EQ(content.events.size(), 1u);
    EXPECT_EQ(content.events[0].ms, 3);
    writer.close();
    std::filesystem::remove(path);

    TranscriptWriter nowhere;
    // Only the presence of an error text is checked, not its wording; writing after the failed
    // open must then report false.
    EXPECT_NE(nowhere.open("/nonexistent-folder/t.txt", ""), "");
    EXPECT_FALSE(nowhere.write({0, LineDirection::Sent, "\x05"}));
}

} // namespace
