// play: a recorded transcript sent again to a register, every reply compared with the recorded one.
#include "CliProcess.h"

#include <regex>

using namespace clitest;

namespace {

const std::string kTesterTranscript = std::string(CLI_TEST_DATA) + "/tester-clock.txt";

// The tester's recording asks for the clock (its reply then held 2026-12-16 03:37) and cancels a
// receipt that is not open (refused, 58): a fresh register answers both alike but for the clock's
// value.
TEST(PlayOnSimTest, ATesterTranscriptPlaysCleanOnAFreshRegisterWhateverItsClock) {
    simtest::SimProcess sim(simArgs());
    ASSERT_FALSE(sim.device().empty()) << sim.startText();
    ASSERT_EQ(runCli({"--port", sim.device(), "clock", "set", "2031-07-08 19:45"}).exitCode, 0);
    const CliRun run = runCli({"--port", sim.device(), "play", kTesterTranscript});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "play: clean, all 2 requests matched the transcript\n");
    EXPECT_EQ(run.err, "");
}

// One transcript tests both ends: dravlin sends the host's side, the emulator answers with the
// register's side, and each checks the other.
TEST(PlayOnSimTest, AgainstTheEmulatorsReplayBothEndsFindTheTranscriptClean) {
    simtest::SimProcess sim({"--replay", kTesterTranscript});
    ASSERT_FALSE(sim.device().empty()) << sim.startText();
    const CliRun run = runCli({"--port", sim.device(), "play", kTesterTranscript});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "play: clean, all 2 requests matched the transcript\n");
    EXPECT_EQ(sim.lineWith("replay:"), "replay: clean, all 2 requests matched the transcript");
}

TEST(PlayOnSimTest, ATranscriptOfDravlinRecordPlaysCleanOnAnotherRegister) {
    const auto transcript = scratch("status.txt");
    {
        simtest::SimProcess recorded(simArgs());
        ASSERT_FALSE(recorded.device().empty()) << recorded.startText();
        ASSERT_EQ(
            runCli({"--port", recorded.device(), "clock", "set", "2030-05-05 05:05"}).exitCode, 0);
        const CliRun status =
            runCli({"--port", recorded.device(), "--record", transcript.string(), "status"});
        ASSERT_EQ(status.exitCode, 0) << status.err;
    }
    simtest::SimProcess fresh(simArgs());
    ASSERT_FALSE(fresh.device().empty()) << fresh.startText();
    const CliRun run = runCli({"--port", fresh.device(), "--json", "play", transcript.string()});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out, R"({"command":"play","requests":3,"matched":3,"clean":true,)"
                       R"("differences":[]})"
                       "\n");
    std::filesystem::remove(transcript);
}

// The walk recorded on a register whose last article, Krompir, costs 89.00, played on one where it
// costs 99.00: its reply is line 10 of the transcript (the second request asks for the last
// article), and the price's first digit is byte 13 of the frame (ESC P $ O, the seven letters,
// LF). The walk's last read asks for Krompir again.
TEST(PlayOnSimTest, ADifferentPriceIsReportedAtItsTranscriptLineAndByte) {
    const auto transcript = scratch("walk.txt");
    const auto backup = scratch("walk-backup.txt");
    const auto changed = scratch("krompir.txt");
    {
        simtest::SimProcess recorded(simArgs());
        ASSERT_FALSE(recorded.device().empty()) << recorded.startText();
        const CliRun read = runCli({"--port", recorded.device(), "--record", transcript.string(),
                                    "articles", "read", backup.string()});
        ASSERT_EQ(read.exitCode, 0) << read.err;
    }
    simtest::SimProcess other(simArgs());
    ASSERT_FALSE(other.device().empty()) << other.startText();
    ASSERT_EQ(runCli({"--port", other.device(), "articles", "erase", "Krompir"}).exitCode, 0);
    writeFile(changed, "Krompir,99.00,2,2\n");
    ASSERT_EQ(runCli({"--port", other.device(), "articles", "load", changed.string()}).exitCode, 0);

    const CliRun run = runCli({"--port", other.device(), "play", transcript.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "play: request 2 ($o) differs from the transcript's line 10 at byte 13: "
                       "expected 0x38 '8', got 0x39 '9'\n"
                       "later differences:\n"
                       "  request 21 ($o), line 48, byte 13: expected 0x38 '8', got 0x39 '9'\n"
                       "play: 2 of 21 replies differ\n");
    for (const auto& path : {transcript, backup, changed}) {
        std::filesystem::remove(path);
    }
}

// Checked whole before the port is opened: the device named does not even exist, and the
// transcript asked for is never created.
TEST(PlayOnSimTest, ATranscriptWithABadLineIsRefusedWithItsNumberBeforeAnythingIsSent) {
    struct BadLine {
        std::string line7;
        std::string error;
    };
    const std::vector<BadLine> cases = {
        {"    8102 > 1B 50 2G", "line 7: expected two hex digits at column 18"},
        // The checksum digits B9 do not match the payload "$c" (B8).
        {"    8102 > 1B 50 24 63 42 39 1B 5C  |.P$cB9.\\|",
         "line 7: the request is not one whole frame with its checksum"},
        // A frame cut before its end.
        {"    8102 > 1B 50 24 63 42 38", "line 7: the request is not one whole frame with its "
                                         "checksum"},
    };
    const std::string good = fileText(kTesterTranscript);
    const auto transcript = scratch("bad.txt");
    const auto record = scratch("never.txt");
    for (const BadLine& bad : cases) {
        SCOPED_TRACE(bad.line7);
        std::string text = good;
        const std::size_t start = text.find("    8102 >");
        text.replace(start, text.find('\n', start) - start, bad.line7);
        writeFile(transcript, text);
        const CliRun run = runCli({"--port", "/dev/dravlin-no-such-device", "--record",
                                   record.string(), "play", transcript.string()});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "dravlin: " + transcript.string() + ", " + bad.error + "\n");
        EXPECT_FALSE(std::filesystem::exists(record));
    }
    std::filesystem::remove(transcript);
}

// A crafted transcript: each request a whole frame with its checksum, but one holds what no raw
// request may carry. Refused at its line before the port is opened (the device does not exist);
// the plain recording it was made from plays clean (the tests above).
TEST(PlayOnSimTest, ACraftedTranscriptIsRefusedAtItsLineBeforeThePortOpens) {
    struct Crafted {
        std::string line7;
        std::string error;
    };
    const std::vector<Crafted> cases = {
        // XON XON #k...: the register drops XON, reads #k and fiscalizes.
        {"    8102 > 1B 50 11 11 23 6B 31 1F 31 30 30 0A 41 32 1B 5C",
         "line 7: the request holds 0x11, which no request may carry (it could end or restart "
         "a frame)"},
        // A NUL would end the register's read of the frame.
        {"    8102 > 1B 50 23 6C 31 1F 00 0A 39 34 1B 5C",
         "line 7: the request holds 0x00, which no request may carry (it could end or restart "
         "a frame)"},
        // ESC [ 2 J inside an info line: the emulator's terminal would clear itself.
        {"    8102 > 1B 50 23 6C 31 1F 1B 5B 32 4A 0A 41 43 1B 5C",
         "line 7: the request holds 0x1B, which no request may carry (it could end or restart "
         "a frame)"},
    };
    const std::string good = fileText(kTesterTranscript);
    const auto transcript = scratch("crafted.txt");
    const auto record = scratch("never.txt");
    for (const Crafted& bad : cases) {
        SCOPED_TRACE(bad.line7);
        std::string text = good;
        const std::size_t start = text.find("    8102 >");
        text.replace(start, text.find('\n', start) - start, bad.line7);
        writeFile(transcript, text);
        const CliRun run =
            runCli({"--port", "/dev/dravlin-no-such-device", "--record", record.string(), "play",
                    "--allow-fiscalization", transcript.string()});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "dravlin: " + transcript.string() + ", " + bad.error + "\n");
        EXPECT_FALSE(std::filesystem::exists(record));
    }
    std::filesystem::remove(transcript);
}

// On a slow line Ctrl+C comes while the walk is replayed; play stops between two requests.
TEST(PlayOnSimTest, PlayStoppedByCtrlCSaysWhereItStopped) {
    const auto transcript = scratch("stop.txt");
    const auto backup = scratch("stop-backup.txt");
    {
        simtest::SimProcess recorded(simArgs());
        ASSERT_FALSE(recorded.device().empty()) << recorded.startText();
        ASSERT_EQ(runCli({"--port", recorded.device(), "--record", transcript.string(), "articles",
                          "read", backup.string()})
                      .exitCode,
                  0);
    }
    simtest::SimProcess slow(simArgs({"--baud", "1200"}));
    ASSERT_FALSE(slow.device().empty()) << slow.startText();
    const CliRun run = runCli({"--port", slow.device(), "play", transcript.string()}, 700);
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_TRUE(std::regex_match(run.err, std::regex("dravlin: stopped after [0-9]+ / 21\n")))
        << run.err;
    EXPECT_EQ(run.out, "");
    std::filesystem::remove(transcript);
    std::filesystem::remove(backup);
}

// Fiscalization cannot be undone: a transcript that holds it is played only when asked for.
TEST(PlayOnSimTest, ATranscriptThatFiscalizesIsPlayedOnlyWhenAllowed) {
    simtest::SimProcess sim(simArgs());
    ASSERT_FALSE(sim.device().empty()) << sim.startText();
    const auto transcript = scratch("fiscal.txt");
    ASSERT_EQ(
        runCli({"--port", sim.device(), "--record", transcript.string(), "send", "#u1234567890\n"})
            .exitCode,
        0);
    simtest::SimProcess fresh(simArgs());
    ASSERT_FALSE(fresh.device().empty()) << fresh.startText();
    const CliRun refused = runCli({"--port", fresh.device(), "play", transcript.string()});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err, "dravlin: " + transcript.string() +
                               ", line 7: #u cannot be undone on a register; "
                               "--allow-fiscalization plays it\n");
    const CliRun allowed =
        runCli({"--port", fresh.device(), "play", "--allow-fiscalization", transcript.string()});
    EXPECT_EQ(allowed.exitCode, 0) << allowed.err;
    EXPECT_EQ(allowed.out, "play: clean, all 1 requests matched the transcript\n");
    std::filesystem::remove(transcript);
}

// The register hangs up after three replies, in the middle of the walk's 21 requests.
TEST(PlayOnSimTest, ALinkLostDuringPlayExitsWithTheLinkErrorsCode) {
    const auto transcript = scratch("lost.txt");
    const auto backup = scratch("lost-backup.txt");
    {
        simtest::SimProcess recorded(simArgs());
        ASSERT_FALSE(recorded.device().empty()) << recorded.startText();
        ASSERT_EQ(runCli({"--port", recorded.device(), "--record", transcript.string(), "articles",
                          "read", backup.string()})
                      .exitCode,
                  0);
    }
    simtest::SimProcess sim(simArgs({"--hangup-after", "3"}));
    ASSERT_FALSE(sim.device().empty()) << sim.startText();
    const CliRun run = runCli({"--port", sim.device(), "--json", "play", transcript.string()});
    EXPECT_EQ(run.exitCode, 19); // 10 + 9, "Error reading from port"
    EXPECT_EQ(run.out, R"({"command":"play","error":{"kind":"link","code":9,"text":)"
                       R"x("greska veze 9: Error reading from port ()x" +
                           sim.device() +
                           R"x(: veza je prekinuta (uredjaj je iskljucen ili izvucen)); )x"
                           R"x(uradjeno 3 / 21"}})x" + "\n");
    sim.reap();
    std::filesystem::remove(transcript);
    std::filesystem::remove(backup);
}

} // namespace
