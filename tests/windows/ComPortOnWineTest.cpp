// The Windows serial port on COM1 under Wine, with line_peer.py on the far end of the line: the
// same reading rules as the POSIX port, on the Windows calls.
#include "ComPort.h"
#include "EcrSession.h"
#include "Errors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>

using namespace dravlin;

namespace {

// Long enough for any answer of the peer, which answers at once or after 300 ms.
constexpr int kAnswerMs = 3000;

PortSettings settingsAt(int port, int baud) {
    return PortSettings(port, baud, port::kEightDataBits, port::kNoParity, port::kOneStopBit,
                        port::kNoHandshake, port::kDtrOff);
}

// Every test opens the peer's line afresh; the hang-up leaves a new one in its place.
class ComPortOnWineTest : public testing::Test {
protected:
    ComPort com1{settingsAt(1, 19200)};

    void SetUp() override { ASSERT_TRUE(com1.open()); }

    std::string ask(const std::string& request) {
        com1.write(request);
        return com1.readUntil("\\", kAnswerMs);
    }
};

struct LineCase {
    int baud;
    const char* seen;
};

TEST(ComPortSettingsOnWineTest, TheLineCarriesTheSettingsAtBothSpeeds) {
    const LineCase cases[] = {{19200, "19200 8N1 -crtscts -ixon\\"},
                              {9600, "9600 8N1 -crtscts -ixon\\"}};
    for (const LineCase& c : cases) {
        ComPort port(settingsAt(1, c.baud));
        ASSERT_TRUE(port.open()) << c.baud;
        port.write("Q");
        EXPECT_EQ(port.readUntil("\\", kAnswerMs), c.seen);
        EXPECT_TRUE(port.close());
    }
}

TEST_F(ComPortOnWineTest, FlowControlBytesAreDroppedAndANulEndsTheReadInOneChunk) {
    com1.write("N");
    // a XON b XOFF c NUL d \ arrives as one chunk: XON and XOFF neither show nor count.
    EXPECT_EQ(com1.readCount(3, kAnswerMs), "abc");
    EXPECT_EQ(com1.readUntil("\\", kAnswerMs), "");
    EXPECT_EQ(com1.readUntil("\\", kAnswerMs), "d\\");
}

TEST_F(ComPortOnWineTest, AnIdleReadReturnsEmptyOnceItsTimeIsUpAndShowsThat) {
    int hookCalls = 0;
    std::string shown = "not called";
    com1.setReceiveHook([&](const std::string& got) {
        ++hookCalls;
        shown = got;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(com1.readCount(1, 1000), "");
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    // A figure, not a limit: Wine's own timing is part of it.
    std::cout << "an idle read of 1000 ms returned after " << waited.count() << " ms\n";
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(shown, "");
}

TEST_F(ComPortOnWineTest, ALateByteIsWaitedForWhileTheWaitHookRuns) {
    int waits = 0;
    com1.setWaitHook([&] { ++waits; });
    EXPECT_EQ(ask("L"), "late\\");
    EXPECT_GT(waits, 0);
}

TEST_F(ComPortOnWineTest, TheDrainTakesWhatWaitsAndThenFindsTheLineQuiet) {
    com1.write("J");
    EXPECT_EQ(com1.readCount(1, kAnswerMs), "j");
    std::string drained;
    for (std::string got; !(got = com1.readCount(1, EcrSession::kDrainMs)).empty();) {
        drained += got;
    }
    EXPECT_EQ(drained, "unk");
    EXPECT_EQ(ask("Q"), "19200 8N1 -crtscts -ixon\\");
}

TEST_F(ComPortOnWineTest, AHangUpIsALostDeviceForReadsAndWrites) {
    com1.write("H");
    try {
        com1.readUntil("\\", kAnswerMs);
        ADD_FAILURE() << "a read after the hang-up returned";
    } catch (const CommError& error) {
        EXPECT_EQ(error.code, kErrorReadingPort) << error.detail;
        EXPECT_NE(error.detail.find("COM1"), std::string::npos) << error.detail;
    }
    EXPECT_TRUE(com1.deviceLost());
    try {
        com1.write("Q");
        ADD_FAILURE() << "a write after the hang-up returned";
    } catch (const CommError& error) {
        EXPECT_EQ(error.code, kErrorWriting) << error.detail;
    }
}

TEST(ComPortMissingOnWineTest, APortWithNoDeviceIsRefusedByName) {
    ComPort missing(settingsAt(200, 19200));
    try {
        missing.open();
        ADD_FAILURE() << "COM200 opened";
    } catch (const CommError& error) {
        EXPECT_EQ(error.code, kErrorOpeningPort);
        EXPECT_NE(error.detail.find("COM200"), std::string::npos) << error.detail;
    }
    EXPECT_FALSE(missing.close());
}

} // namespace
