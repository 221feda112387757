/*
 * Checks a register that plays a recorded session back. A ReplayLine takes the recorded events,
 * the transcript line number of each, and a function that receives reports. Requests are compared
 * with the recorded ones byte by byte, and a match releases the recorded replies after their
 * recorded delays, counted from the new request. The first difference is reported once, and from
 * then on requests get a sync-error frame. The tests pass the time in with each call, so nothing
 * really waits.
 */
#include "ReplayLine.h"
#include "Frame.h"
#include "Text.h"

#include <gtest/gtest.h>

using namespace dravlin;
using dravlin::sim::ReplayLine;

namespace {

const std::string kEnq(1, ctl::ENQ);
// The cast is needed because 0xC1 does not fit in a signed char.
const std::string kBusyReply(1, static_cast<char>(0xC1));

// A short recorded session: a log-on poll, a sale, a report that kept the register busy for two
// polls, and a subtotal.
std::vector<LineEvent> recorded() {
    return {
        {0, LineDirection::Sent, kEnq},
        {1, LineDirection::Received, "A"},
        {10, LineDirection::Sent,
         wrapFrame("*lHleb\n4550\t2000\t3\x1f"
                   "1\x1f")},
        {60, LineDirection::Received, wrapFrame("*l")},
        {100, LineDirection::Sent, wrapFrame("#w")},
        {3100, LineDirection::Sent, kEnq},
        {3101, LineDirection::Received, kBusyReply},
        {4100, LineDirection::Sent, kEnq},
        {4101, LineDirection::Received, kBusyReply},
        {4900, LineDirection::Received, wrapFrame("#w")},
        {5000, LineDirection::Sent, wrapFrame("*u")},
        {5040, LineDirection::Received, wrapFrame("*U31405\x1f")},
    };
}

struct Replay {
    Replay()
        : line(recorded(), {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
               [this](const std::string& text) { reports.push_back(text); }) {}
    // Declared ahead of line, whose report function writes here, so that it is built first and
    // destroyed last.
    std::vector<std::string> reports;
    ReplayLine line;
};

TEST(ReplayLineTest, MatchingRequestsGetTheRecordedRepliesWithTheRecordedDelays) {
    Replay replay;
    ReplayLine& line = replay.line;
    // The recorded answer came 1 ms after the poll, so it is due at 1001.
    line.receive(kEnq, 1000);
    EXPECT_EQ(line.takeDue(1000), "");
    EXPECT_EQ(line.takeDue(1001), "A");

    // Split across two reads, as a line may deliver it.
    const std::string sale = wrapFrame("*lHleb\n4550\t2000\t3\x1f"
                                       "1\x1f");
    line.receive(sale.substr(0, 7), 2000);
    line.receive(sale.substr(7), 2000);
    // Recorded at 10 and answered at 60, the sale has a delay of 50 ms: 2000 + 50 = 2050.
    EXPECT_EQ(line.nextDueMs(), 2050);
    EXPECT_EQ(line.takeDue(2049), "");
    EXPECT_EQ(line.takeDue(2050), wrapFrame("*l"));

    // The report took from 100 to 4900 in the recording, so its reply is due at 3000 + 4800 =
    // 7800, whatever polls come in between.
    line.receive(wrapFrame("#w"), 3000);
    EXPECT_EQ(line.takeDue(5999), "");
    line.receive(kEnq, 6000);
    EXPECT_EQ(line.takeDue(6001), kBusyReply);
    line.receive(kEnq, 7000);
    EXPECT_EQ(line.takeDue(7001), kBusyReply);
    // One poll more than recorded: still busy while the reply is due.
    line.receive(kEnq, 7500);
    EXPECT_EQ(line.takeDue(7500), kBusyReply);
    EXPECT_EQ(line.takeDue(7800), wrapFrame("#w"));
    EXPECT_TRUE(replay.reports.empty());

    line.receive(wrapFrame("*u"), 8000);
    EXPECT_EQ(line.takeDue(8040), wrapFrame("*U31405\x1f"));
    // The clean report comes when the last recorded request has been matched. The three are the
    // sale, the report and the subtotal; polls are not counted.
    EXPECT_EQ(replay.reports,
              std::vector<std::string>{"replay: clean, all 3 requests matched the transcript"});
    EXPECT_EQ(line.requestsMatched(), 3u);
}

TEST(ReplayLineTest, TheFirstRequestThatDiffersIsReportedThenAnsweredWithASyncError) {
    struct Case {
        std::string sale;
        std::string report;
    };
    // Bytes are counted from 1 and include ESC P. In the first case ESC P*lHleb and the line feed
    // take bytes 1 to 9, so the 6 in 4560 is byte 12. In the second the name ends early and byte 8
    // is already a checksum digit.
    const std::string head = "replay: request 1 (*l) differs from the transcript's line 5 at byte ";
    const Case cases[] = {
        {wrapFrame("*lHleb\n4560\t2000\t3\x1f"
                   "1\x1f"),
         head + "12: expected 0x35 '5', got 0x36 '6'"},
        {wrapFrame("*lHle"), head + "8: expected 0x62 'b', got 0x46 'F'"},
    };
    for (const Case& c : cases) {
        Replay replay;
        replay.line.receive(kEnq, 0);
        replay.line.receive(c.sale, 10);
        // By 10 the poll's "A", due at 1, is waiting as well, so both come out together.
        EXPECT_EQ(replay.line.takeDue(10), "A" + ReplayLine::syncErrorFrame());
        EXPECT_EQ(replay.reports, std::vector<std::string>{c.report});
        EXPECT_TRUE(replay.line.diverged());
        // Whatever follows is answered the same way, and reported no more.
        replay.line.receive(wrapFrame("#w"), 20);
        EXPECT_EQ(replay.line.takeDue(20), ReplayLine::syncErrorFrame());
        EXPECT_EQ(replay.reports.size(), 1u);
    }
}

// A raw request with a backslash inside: the register took the frame up to that backslash, and the
// replay takes the same write the same way, so it still matches.
TEST(ReplayLineTest, ARequestWithABackslashInsideIsCutAsTheRegisterCutIt) {
    const std::string typed = wrapFrame("#la\\b");
    std::vector<std::string> reports;
    ReplayLine line({{0, LineDirection::Sent, typed}, {30, LineDirection::Received, "\x15"}},
                    {3, 4}, [&reports](const std::string& text) { reports.push_back(text); });
    // Only the part up to the inner backslash counts as a request. The bytes after it must not be
    // taken for a second one, hence one match below.
    line.receive(typed, 100);
    EXPECT_EQ(line.takeDue(130), "\x15");
    EXPECT_EQ(line.requestsMatched(), 1u);
    EXPECT_EQ(reports,
              std::vector<std::string>{"replay: clean, all 1 requests matched the transcript"});
}

TEST(ReplayLineTest, ARequestBeyondTheTranscriptIsReported) {
    ReplayLine line(
        {{0, LineDirection::Sent, wrapFrame("*x")}, {5, LineDirection::Received, wrapFrame("*x")}},
        {7, 8}, nullptr);
    std::vector<std::string> reports;
    ReplayLine reporting(
        {{0, LineDirection::Sent, wrapFrame("*x")}, {5, LineDirection::Received, wrapFrame("*x")}},
        {7, 8}, [&reports](const std::string& text) { reports.push_back(text); });
    reporting.receive(wrapFrame("*x"), 0);
    EXPECT_EQ(reporting.takeDue(5), wrapFrame("*x"));
    reporting.receive(wrapFrame("*x"), 10);
    EXPECT_EQ(reporting.takeDue(10), ReplayLine::syncErrorFrame());
    // The first report is the clean one, given when the only recorded request matched; the extra
    // request then adds its own.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], "replay: request 2 comes after the end of the transcript");
    // No report sink: nothing breaks.
    line.receive(wrapFrame("*u"), 0);
    EXPECT_EQ(line.takeDue(0), ReplayLine::syncErrorFrame());
}

} // namespace
