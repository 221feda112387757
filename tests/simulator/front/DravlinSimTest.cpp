// dravlin-sim as a user runs it: a child process on a real pseudo-terminal.
#include "ComPort.h"
#include "EcrSession.h"
#include "Errors.h"
#include "Frame.h"
#include "LineEvent.h"
#include "Transcript.h"

#include "SimTerminal.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

using namespace simtest;

namespace {

// One emulator is taken through its whole life: start, a lone byte, two framed requests, stop. The
// inner block ends the process object before the link file and the roll are examined, as both
// checks concern what the emulator leaves behind.
TEST(DravlinSimTest, AnswersFramesOnItsPseudoTerminalAndEndsOnSigterm) {
    const auto roll = scratchFile("roll.txt");
    const auto linkFile = scratchFile("com1");
    {
        SimProcess sim({"--roll", roll.string(), "--link-file", linkFile.string()});
        ASSERT_FALSE(sim.device().empty()) << sim.output();
        EXPECT_NE(sim.output().find("Dravlin virtual register on " + sim.device()),
                  std::string::npos);
        // read_symlink returns the link's own text without following it, so the link must hold
        // exactly the device path the emulator announced.
        EXPECT_EQ(std::filesystem::read_symlink(linkFile), sim.device());

        // Opening by the link instead of the device path shows that the link leads to a live
        // terminal.
        Terminal terminal(linkFile.string());
        ASSERT_TRUE(terminal.isOpen());
        // This byte goes out bare, with no frame around it, and the answer is a single byte too.
        // It has to be read by count: receiveFrame waits for a closing backslash, which "A" does
        // not have.
        terminal.send("\x05");
        EXPECT_EQ(terminal.receive(1), "A");
        terminal.send(dravlin::wrapFrame("$y1\x1F"));
        EXPECT_EQ(terminal.receiveFrame(), dravlin::wrapFrame("$Y0\x1F"));
        // The literal is split because a hex escape takes in every hex digit after it: written in
        // one piece, \x1F and the D of "Dobar" would become the single escape \x1FD.
        terminal.send(dravlin::wrapFrame("#q0\x1F"
                                         "Dobar dan\n"));
        EXPECT_EQ(terminal.receiveFrame(), dravlin::wrapFrame("#q"));

        const int status = sim.stop();
        // A wait status is not an exit code. WEXITSTATUS means something only after WIFEXITED
        // holds, so an emulator killed by a signal stops the test here.
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    // is_symlink looks at the link itself, so a link left pointing to a device that is gone would
    // still be found.
    EXPECT_FALSE(std::filesystem::is_symlink(linkFile));
    std::string printed;
    {
        std::FILE* file = std::fopen(roll.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        char buffer[256];
        // Appending by the count fread returns keeps zero bytes in the roll, and a final short
        // block adds only what was read.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
            printed.append(buffer, n);
        }
        std::fclose(file);
    }
    EXPECT_NE(printed.find("[displej] 1: Dobar dan\n"), std::string::npos) << printed;
    std::filesystem::remove(roll);
}

TEST(DravlinSimTest, AClientMayCloseAndReopenTheDevice) {
    SimProcess sim({"--roll", "/dev/null"});
    ASSERT_FALSE(sim.device().empty()) << sim.output();
    for (int round = 0; round < 2; ++round) {
        // The terminal closes at the end of each round while the emulator lives on, so round 1
        // finds a device whose last client has left.
        Terminal terminal(sim.device());
        ASSERT_TRUE(terminal.isOpen());
        terminal.send(dravlin::wrapFrame("$y2\x1F"));
        EXPECT_EQ(terminal.receiveFrame(), dravlin::wrapFrame("$Y0\x1F")) << "round " << round;
    }
}

// With N = 2 the first reply must pass and the second must be spoiled, so two equal exchanges show
// both sides of the count.
TEST(DravlinSimTest, TheChecksumFaultSpoilsEveryNthReply) {
    SimProcess sim({"--roll", "/dev/null", "--checksum-fault", "2"});
    ASSERT_FALSE(sim.device().empty()) << sim.output();
    Terminal terminal(sim.device());
    ASSERT_TRUE(terminal.isOpen());
    terminal.send(dravlin::wrapFrame("$y1\x1F"));
    EXPECT_EQ(dravlin::unwrapFrame(terminal.receiveFrame()), "$Y0\x1F");
    terminal.send(dravlin::wrapFrame("$y1\x1F"));
    const std::string spoiled = terminal.receiveFrame();
    // A cut or missing reply would make unwrapFrame throw as well. Checking for the full length
    // first leaves changed content as the cause of the error.
    ASSERT_EQ(spoiled.size(), dravlin::wrapFrame("$Y0\x1F").size());
    EXPECT_THROW(dravlin::unwrapFrame(spoiled), dravlin::CommError);
}

TEST(DravlinSimTest, HangsUpAfterTheSetNumberOfRepliesAndExits) {
    SimProcess sim({"--roll", "/dev/null", "--hangup-after", "1"});
    ASSERT_FALSE(sim.device().empty()) << sim.output();
    Terminal terminal(sim.device());
    ASSERT_TRUE(terminal.isOpen());
    terminal.send(dravlin::wrapFrame("$y1\x1F"));
    EXPECT_EQ(terminal.receiveFrame(), dravlin::wrapFrame("$Y0\x1F"));
    // No stop is asked for here: the emulator has to end by itself after its one reply, and the
    // hang-up counts as a normal exit with code 0.
    const int status = sim.reap();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(DravlinSimTest, TheEnginesPortAndSessionWorkAgainstIt) {
    // The daily report keeps the register busy; 200 ms replaces the default of 4000 to keep the
    // wait short. The emulator's rate differs from the port's 19200, and the exchanges are
    // expected to work all the same.
    SimProcess sim({"--roll", "/dev/null", "--busy-ms", "200", "--baud", "115200"});
    ASSERT_FALSE(sim.device().empty()) << sim.output();
    ::setenv("DRAVLIN_COM7", sim.device().c_str(), 1);
    // Port number 7 is what ties these settings to DRAVLIN_COM7, so the two must change together,
    // and the variable has to be set before open().
    dravlin::ComPort port(dravlin::PortSettings(
        7, 19200, dravlin::port::kEightDataBits, dravlin::port::kNoParity,
        dravlin::port::kOneStopBit, dravlin::port::kNoHandshake, dravlin::port::kDtrOff));
    ASSERT_TRUE(port.open());
    dravlin::EcrSession session(&port);
    // 0x41 is the letter "A", the same answer the first test gets to its bare byte.
    EXPECT_EQ(session.logOn(), 0x41);
    // The report carries the date and time just read from the register, so it does not depend on
    // the test machine's clock agreeing with it.
    session.printDailyReport(session.readClock());
    EXPECT_EQ(dravlin::processLastStatus(), 0);
    // The first of the 20 articles it starts with.
    const dravlin::ArticleRecord first = session.readArticle("", 4);
    EXPECT_EQ(dravlin::processLastStatus(), 0);
    EXPECT_EQ(first.name, "Hleb beli");
    // Amounts are in hundredths, so 6500 is 65.00.
    EXPECT_EQ(first.price, 6500);
    EXPECT_EQ(first.taxRate, 2);
    EXPECT_EQ(first.unit, 0);
    ::unsetenv("DRAVLIN_COM7");
}

// However the test ends with it, an emulator that did not exit as expected fails the test: a
// sanitizer's report on the way out is no clean exit.
TEST(DravlinSimTest, AnExitOtherThanTheExpectedOneFailsTheTest) {
    // Nothing announces code 2 here, so the failure arises when the process object is destroyed.
    // The inner braces make that happen inside the macro's statement, where the failure is caught
    // and its text compared.
    EXPECT_NONFATAL_FAILURE(
        {
            SimProcess sim({"--baud", "fast"});
        },
        "dravlin-sim ended with code 2, expected code 0");
}

TEST(DravlinSimTest, ABadCommandLineExitsWithStatusTwo) {
    SimProcess sim({"--baud", "fast"});
    // Without this announcement the exit with code 2 would itself fail the test, as the test above
    // shows.
    sim.expectExitCode(2);
    EXPECT_EQ(sim.device(), "");
    const int status = sim.reap();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

// --replay plays the register's side of a transcript and says at the end whether every request
// matched.
TEST(DravlinSimTest, ReplaysATranscriptOnItsPseudoTerminal) {
    const auto transcript = scratchFile("replay-good.txt");
    {
        // The block closes the stream, so the whole transcript is on disk before the emulator
        // opens it.
        std::ofstream out(transcript, std::ios::binary);
        // Directions are the engine's: the Sent line is the request the emulator waits for, the
        // Received line is the reply it plays back.
        out << "# one request and its reply\n"
            << dravlin::transcriptLine(
                   {0, dravlin::LineDirection::Sent, dravlin::wrapFrame("$y1\x1F")})
            << "\n"
            << dravlin::transcriptLine(
                   {5, dravlin::LineDirection::Received, dravlin::wrapFrame("$Y0\x1F")})
            << "\n";
    }
    {
        SimProcess sim({"--replay", transcript.string()});
        ASSERT_FALSE(sim.device().empty()) << sim.output();
        EXPECT_NE(sim.output().find("Dravlin replay of " + transcript.string() + " on " +
                                    sim.device() + "\n"),
                  std::string::npos)
            << sim.output();
        Terminal terminal(sim.device());
        ASSERT_TRUE(terminal.isOpen());
        terminal.send(dravlin::wrapFrame("$y1\x1F"));
        EXPECT_EQ(terminal.receiveFrame(), dravlin::wrapFrame("$Y0\x1F"));
        // The comment line and the reply do not count, which leaves one request; the wording keeps
        // its plural even then.
        EXPECT_EQ(sim.lineWith("replay:"), "replay: clean, all 1 requests matched the transcript");
    }
    std::filesystem::remove(transcript);
}

// A transcript that cannot be read or holds a line that is not a transcript line is refused before
// any device is made, with the reason, and exit status 2.
TEST(DravlinSimTest, AMissingOrBadTranscriptIsRefusedWithTheReason) {
    const auto path = scratchFile("replay-refused.txt");
    const struct {
        const char* what;
        std::optional<std::string> content; // none: no file
        std::string message;                // after "dravlin-sim: " and the path
    } cases[] = {
        {"a missing file", std::nullopt, ": No such file or directory\n"},
        {"a bad line", "# zapis\n5 > 0\n", ": line 2: expected two hex digits at column 5\n"},
    };
    for (const auto& c : cases) {
        // Both cases share one path, so it is cleared first; otherwise a leftover file would spoil
        // the missing-file case.
        std::filesystem::remove(path);
        if (c.content) {
            std::ofstream(path, std::ios::binary) << *c.content;
        }
        ChildProcess child({DRAVLIN_SIM_PATH, "--replay", path.string()},
                           ChildProcess::Errors::WithOutput);
        // Everything it says, up to its end.
        const std::string said =
            readUntil(child.output(), kStartMs, [](const std::string&) { return false; });
        const int status = child.reap();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << c.what << ": " << status;
        // The whole output is compared, so an announcement of a device before the refusal would
        // fail too.
        EXPECT_EQ(said, "dravlin-sim: " + path.string() + c.message) << c.what;
    }
    std::filesystem::remove(path);
}

} // namespace

namespace {

// A port past 65535 is refused, not taken modulo 65536 by the resolver.
TEST(DravlinSimTest, AListenPortOutOfRangeIsRefused) {
    // Taken modulo 65536, 70000 would become 4464 and -1 would become 65535, both usable ports, so
    // a wrapped value would go unnoticed. The third value adds trailing text to a number just past
    // the limit.
    for (const char* listen : {"127.0.0.1:70000", "127.0.0.1:-1", "127.0.0.1:65536x"}) {
        ChildProcess child({DRAVLIN_SIM_PATH, "--roll", "/dev/null", "--listen", listen},
                           ChildProcess::Errors::WithOutput);
        const std::string said =
            readUntil(child.output(), kStartMs, [](const std::string&) { return false; });
        const int status = child.reap();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << listen << ": " << status;
        EXPECT_NE(said.find("from 0 (any free one) to 65535"), std::string::npos)
            << listen << ": " << said;
    }
}

} // namespace
