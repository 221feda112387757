#include "ComPort.h"
#include "Errors.h"
#include "PtyPair.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

using namespace dravlin;

namespace {

constexpr int kPort = 7;

PortSettings settingsFor(int number, int baud = 19200) {
    return PortSettings(number, baud, port::kEightDataBits, port::kNoParity, port::kOneStopBit,
                        port::kNoHandshake, port::kDtrOff);
}

class ComPortOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        pty.exportAs(kPort);
        port.setReceiveHook([this](std::string text) { hookTexts.push_back(std::move(text)); });
        ASSERT_TRUE(port.open());
    }

    // Sends bytes and waits (bounded) until all of them are in the device's input queue, so the
    // port's next read takes them in one call.
    void sendWhole(const std::string& bytes) {
        const int fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        pty.send(bytes);
        int queued = 0;
        for (int tries = 0; tries < 1000 && queued < static_cast<int>(bytes.size()); ++tries) {
            ASSERT_EQ(ioctl(fd, FIONREAD, &queued), 0);
            poll(nullptr, 0, 1);
        }
        ::close(fd);
        ASSERT_EQ(queued, static_cast<int>(bytes.size()));
    }

    PtyPair pty;
    ComPort port{settingsFor(kPort)};
    std::vector<std::string> hookTexts;
};

} // namespace

// The per-byte rules on a chunk (terminator, flow control, NUL, read limit, what is kept for the
// next read) and the wait hook while a byte is late are every link's, in LinkRulesTest.

// The session's drain takes one byte at a time with a 1 ms wait until the line is quiet; bytes
// already taken in from the device must go with it, or they would pass for the next reply.
TEST_F(ComPortOnPty, DrainingEmptiesWhatIsBuffered) {
    sendWhole("\x1BPold\\junk");
    EXPECT_EQ(port.readCount(1, 200), "\x1B");
    int drained = 0;
    while (!port.readCount(1, 1).empty()) {
        ++drained;
    }
    EXPECT_EQ(drained, 9);
    pty.send("\x1BPnew\\");
    EXPECT_EQ(port.readUntil("\\", 1000), "\x1BPnew\\");
}

// Bytes taken in before the far end went away were received: they are handed out, and the loss
// shows at the first read that needs more.
TEST_F(ComPortOnPty, BufferedBytesOutliveAHangUpAndThenTheLossShows) {
    sendWhole("\x1BPa\\\x1BPb");
    EXPECT_EQ(port.readCount(1, 200), "\x1B");
    pty.hangUp();
    EXPECT_EQ(port.readUntil("\\", 60000), "Pa\\");
    EXPECT_FALSE(port.deviceLost());
    try {
        port.readUntil("\\", 60000);
        ADD_FAILURE() << "the loss went unnoticed";
    } catch (const CommError& e) {
        EXPECT_EQ(e.code, kErrorReadingPort);
    }
    EXPECT_TRUE(port.deviceLost());
    EXPECT_EQ(hookTexts.back(), "\x1BPb") << "what came before the loss is shown";
}

// The drain's 1 ms wait is short enough that the default timer slack would show in every exchange;
// the thread gets its own slack back when the port closes.
TEST(ComPortTiming, TheThreadWaitsWithoutSlackWhileThePortIsOpen) {
    PtyPair pty;
    pty.exportAs(kPort);
    const int before = prctl(PR_GET_TIMERSLACK);
    ComPort port(settingsFor(kPort));
    ASSERT_TRUE(port.open());
    EXPECT_LT(prctl(PR_GET_TIMERSLACK), 10'000);
    EXPECT_TRUE(port.close());
    EXPECT_EQ(prctl(PR_GET_TIMERSLACK), before);
}

// A new opening starts with nothing from the old one.
TEST_F(ComPortOnPty, ClosingDropsWhatIsBuffered) {
    sendWhole("abc");
    EXPECT_EQ(port.readCount(1, 200), "a");
    EXPECT_TRUE(port.close());
    EXPECT_TRUE(port.open());
    EXPECT_EQ(port.readCount(1, 20), "");
}

TEST_F(ComPortOnPty, ReadUntilStopsAfterTheTerminator) {
    pty.send("ab\\cd");
    EXPECT_EQ(port.readUntil("\\", 1000), "ab\\");
    EXPECT_EQ(port.readUntil("\\", 50), "cd");
    EXPECT_EQ(hookTexts, (std::vector<std::string>{"ab\\", "cd"}));
}

TEST_F(ComPortOnPty, ReadUntilReturnsWhatCameWhenTheLineGoesQuiet) {
    pty.send("ab");
    EXPECT_EQ(port.readUntil("\\", 100), "ab");
}

TEST_F(ComPortOnPty, ReadCountStopsAtTheCount) {
    pty.send("abcdef");
    EXPECT_EQ(port.readCount(3, 1000), "abc");
    EXPECT_EQ(port.readCount(10, 50), "def");
}

TEST_F(ComPortOnPty, FlowControlBytesAreDroppedAndNotCounted) {
    pty.send("\x11"
             "a\x13"
             "b\x11\x13"
             "c");
    EXPECT_EQ(port.readCount(3, 1000), "abc");
    pty.send("\x1BP\x11x\x13\\");
    EXPECT_EQ(port.readUntil("\\", 1000), "\x1BPx\\");
}

TEST_F(ComPortOnPty, NulEndsTheReadAsIfTheLineWentQuiet) {
    pty.send(std::string("ab\0cd", 5));
    EXPECT_EQ(port.readUntil("\\", 1000), "ab");
    EXPECT_EQ(port.readCount(2, 1000), "cd");
}

TEST_F(ComPortOnPty, HookSeesTheEmptyRead) {
    EXPECT_EQ(port.readCount(1, 1), "");
    EXPECT_EQ(hookTexts, std::vector<std::string>{""});
    EXPECT_FALSE(port.deviceLost()) << "a quiet line is no lost device";
}

// Once the far end has gone, every call fails at once with its code instead of waiting out its
// time-out (the reads give a generous one that would show as a hang).
TEST_F(ComPortOnPty, AHungUpDeviceFailsEveryCallAndSaysItIsLost) {
    const struct {
        const char* call;
        std::function<void(ComPort&)> run;
        int code;
    } calls[] = {
        {"readUntil", [](ComPort& p) { p.readUntil("\\", 60000); }, kErrorReadingPort},
        {"readCount", [](ComPort& p) { p.readCount(5, 60000); }, kErrorReadingPort},
        {"write", [](ComPort& p) { p.write("x"); }, kErrorWriting},
    };
    pty.hangUp();
    for (const auto& c : calls) {
        try {
            c.run(port);
            ADD_FAILURE() << c.call << " went through";
        } catch (const CommError& e) {
            EXPECT_EQ(e.code, c.code) << c.call;
            EXPECT_EQ(e.detail, pty.slavePath() + ": hung up") << c.call;
        }
        EXPECT_TRUE(port.deviceLost()) << c.call;
    }
    EXPECT_EQ(hookTexts, (std::vector<std::string>{"", ""})) << "the reads are shown all the same";
    EXPECT_TRUE(port.close());
}

TEST_F(ComPortOnPty, AWriteToAHungUpDeviceIsTheFirstToTell) {
    pty.hangUp();
    EXPECT_THROW(port.write("x"), CommError);
    EXPECT_TRUE(port.deviceLost());
}

TEST_F(ComPortOnPty, WriteReachesTheOtherEndUnchanged) {
    std::string all;
    for (int v = 0; v < 256; ++v) {
        all += static_cast<char>(v);
    }
    EXPECT_TRUE(port.write(all));
    EXPECT_EQ(pty.receive(all.size()), all);
    EXPECT_TRUE(hookTexts.empty());
}

TEST_F(ComPortOnPty, LineIsRawEightBitsWithoutFlowControl) {
    const int fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios tio{};
    ASSERT_EQ(tcgetattr(fd, &tio), 0);
    ::close(fd);
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B19200));
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_EQ(tio.c_lflag & ICANON, 0u);
}

TEST_F(ComPortOnPty, ASecondHolderOfTheDeviceIsRefused) {
    ComPort second(settingsFor(kPort));
    try {
        second.open();
        FAIL() << "second open succeeded";
    } catch (const CommError& e) {
        EXPECT_EQ(e.code, 1);
        EXPECT_EQ(e.detail, pty.slavePath() + ": in use by another program");
    }
    EXPECT_TRUE(port.close());
    EXPECT_TRUE(second.open());
}

TEST_F(ComPortOnPty, ClosedLinkRefusesWritesAndReads) {
    EXPECT_TRUE(port.close());
    EXPECT_FALSE(port.close());
    try {
        port.write("x");
        FAIL();
    } catch (const CommError& e) {
        EXPECT_EQ(e.code, 8);
    }
    try {
        port.readCount(1, 1);
        FAIL();
    } catch (const CommError& e) {
        EXPECT_EQ(e.code, 4);
    }
}

TEST(ComPortOpen, FailuresCarryTheirCodes) {
    PtyPair pty;
    const struct {
        const char* device;
        int baud;
        int code;
        const char* reason; // after the device and ": "
    } cases[] = {
        {"/nonexistent/ttyDravlin", 19200, 1, "No such file or directory"},
        {"/dev/null", 19200, 2, "Inappropriate ioctl for device"}, // not a terminal
        {pty.slavePath().c_str(), 12345, 3, "no such line (12345 baud, 8 data bits)"},
    };
    for (const auto& c : cases) {
        ::setenv("DRAVLIN_COM8", c.device, 1);
        ComPort port(settingsFor(8, c.baud));
        try {
            port.open();
            ADD_FAILURE() << c.device << " opened";
        } catch (const CommError& e) {
            EXPECT_EQ(e.code, c.code) << c.device;
            EXPECT_EQ(e.detail, std::string(c.device) + ": " + c.reason);
        }
        EXPECT_FALSE(port.isOpen());
        EXPECT_FALSE(port.close());
    }
}

TEST(ComPortOpen, PortNumbersMapToSerialDevicesUnlessOverridden) {
    const struct {
        const char* value; // nullptr: unset
        const char* device;
    } cases[] = {
        {nullptr, "/dev/ttyS2"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"", "/dev/ttyS2"}, // set to nothing is no override
    };
    for (const auto& c : cases) {
        if (c.value) {
            ::setenv("DRAVLIN_COM3", c.value, 1);
        } else {
            ::unsetenv("DRAVLIN_COM3");
        }
        EXPECT_EQ(ComPort::devicePath(3), c.device) << (c.value ? c.value : "unset");
    }
    ::unsetenv("DRAVLIN_COM3");
}
