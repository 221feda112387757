// dravlin-sim as a user runs it: a child process on a real pseudo-terminal.
#include "ComPort.h"
#include "EcrSession.h"
#include "Errors.h"
#include "Frame.h"

#include "SimTerminal.h"

#include <gtest/gtest.h>

using namespace simtest;

namespace {

// Follows one child through its whole life, from the link file and the exchange to SIGTERM. The
// inner block ends that life before the roll is read.
TEST(DravlinSimTest, AnswersFramesOnItsPseudoTerminalAndEndsOnSigterm) {
    const auto roll = scratchFile("roll.txt");
    const auto linkFile = scratchFile("com1");
    {
        SimProcess sim({"--roll", roll.string(), "--link-file", linkFile.string()});
        ASSERT_FALSE(sim.device().empty()) << sim.output();
        EXPECT_NE(sim.output().find("Dravlin virtual register on " + sim.device()),
                  std::string::npos);
        EXPECT_EQ(std::filesystem::read_symlink(linkFile), sim.device());

        Terminal terminal(linkFile.string());
        ASSERT_TRUE(terminal.isOpen());
        // ENQ goes out unframed and is answered by a single byte, so the reply is read by count;
        // receiveFrame would wait for a closing backslash.
        terminal.send("\x05");
        EXPECT_EQ(terminal.receive(1), "A");
        terminal.send(dravlin::wrapFrame("$y1\x1F"));
        EXPECT_EQ(terminal.receiveFrame(), dravlin::wrapFrame("$Y0\x1F"));
        // The literal is split because a \x escape takes every hex digit after it: joined, the D
        // of Dobar would turn \x1F into \x1FD, too large for a char.
        terminal.send(dravlin::wrapFrame("#q0\x1F"
                                         "Dobar dan\n"));
        EXPECT_EQ(terminal.receiveFrame(), dravlin::wrapFrame("#q"));

        // Stopping here reaps the child and keeps its status; the destructor's own stop then finds
        // no pid and sends no signal.
        const int status = sim.stop();
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    // is_symlink looks at the link itself, so a link left dangling after the device is gone would
    // still be caught.
    EXPECT_FALSE(std::filesystem::is_symlink(linkFile));
    std::string printed;
    {
        std::FILE* file = std::fopen(roll.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        char buffer[256];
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
    // Each round's Terminal closes its descriptor on leaving the loop body, so the second round
    // proves that the child outlives a client's hang-up.
    for (int round = 0; round < 2; ++round) {
        Terminal terminal(sim.device());
        ASSERT_TRUE(terminal.isOpen());
        terminal.send(dravlin::wrapFrame("$y2\x1F"));
        EXPECT_EQ(terminal.receiveFrame(), dravlin::wrapFrame("$Y0\x1F")) << "round " << round;
    }
}

TEST(DravlinSimTest, TheChecksumFaultSpoilsEveryNthReply) {
    SimProcess sim({"--roll", "/dev/null", "--checksum-fault", "2"});
    ASSERT_FALSE(sim.device().empty()) << sim.output();
    Terminal terminal(sim.device());
    ASSERT_TRUE(terminal.isOpen());
    terminal.send(dravlin::wrapFrame("$y1\x1F"));
    // With a fault interval of 2 the first reply must still unwrap; the second is the one spoiled.
    EXPECT_EQ(dravlin::unwrapFrame(terminal.receiveFrame()), "$Y0\x1F");
    terminal.send(dravlin::wrapFrame("$y1\x1F"));
    const std::string spoiled = terminal.receiveFrame();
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
    // reap sends no signal while it waits, so a normal exit here is the child's own doing; one
    // that lingered would be killed after about 10 s and fail WIFEXITED.
    const int status = sim.reap();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(DravlinSimTest, TheEnginesPortAndSessionWorkAgainstIt) {
    SimProcess sim({"--roll", "/dev/null", "--busy-ms", "200", "--baud", "115200"});
    ASSERT_FALSE(sim.device().empty()) << sim.output();
    ::setenv("DRAVLIN_COM7", sim.device().c_str(), 1);
    dravlin::ComPort port(dravlin::PortSettings(
        7, 19200, dravlin::port::kEightDataBits, dravlin::port::kNoParity,
        dravlin::port::kOneStopBit, dravlin::port::kNoHandshake, dravlin::port::kDtrOff));
    ASSERT_TRUE(port.open());
    dravlin::EcrSession session(&port);
    EXPECT_EQ(session.logOn(), 0x41);
    session.printDailyReport(session.readClock());
    EXPECT_EQ(dravlin::lastStatus(), 0);
    session.readArticle("", 4);
    EXPECT_EQ(dravlin::lastStatus(), 0); // the 20 articles it starts with
    ::unsetenv("DRAVLIN_COM7");
}

TEST(DravlinSimTest, ABadCommandLineExitsWithStatusTwo) {
    SimProcess sim({"--baud", "fast"});
    // The constructor returns early here: once the child exits, its end of the pipe closes and the
    // read ends without a DRAVLIN_COM1 line.
    EXPECT_EQ(sim.device(), "");
    const int status = sim.reap();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

} // namespace
