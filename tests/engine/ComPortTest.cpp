#include "ComPort.h"
#include "Errors.h"
#include "PtyPair.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <optional>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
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

    // The bytes are all in the device's input queue, so the port's next read takes them in one
    // call.
    void sendWhole(const std::string& bytes) { ASSERT_TRUE(pty.sendQueued(bytes)); }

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
            EXPECT_EQ(e.detail,
                      pty.slavePath() + ": veza je prekinuta (uredjaj je iskljucen ili izvucen)")
                << c.call;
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

// A second holder is refused with its own message and without a byte on the line, while the first
// goes on working; once the first lets go, the second gets the device.
TEST_F(ComPortOnPty, ASecondHolderOfTheDeviceIsRefused) {
    ComPort second(settingsFor(kPort));
    try {
        second.open();
        FAIL() << "second open succeeded";
    } catch (const CommError& e) {
        EXPECT_EQ(e.code, 1);
        EXPECT_EQ(e.detail, pty.slavePath() +
                                ": port se vec koristi u drugom programu (zatvorite taj program, "
                                "pa pokusajte ponovo)");
    }
    EXPECT_FALSE(second.isOpen());
    EXPECT_EQ(pty.receive(1, 50), "") << "the refused holder wrote nothing";
    EXPECT_TRUE(port.write("ok"));
    EXPECT_EQ(pty.receive(2), "ok");
    pty.send("yes\\");
    EXPECT_EQ(port.readUntil("\\", 1000), "yes\\");
    EXPECT_TRUE(port.close());
    EXPECT_TRUE(second.open());
}

// Programs that take no lock are kept out by the terminal's exclusive mode while the port is open,
// and let in again once it is closed. Read back from the device, as root is not refused.
TEST_F(ComPortOnPty, ThePortIsExclusiveOnlyWhileOpen) {
    const auto exclusive = [this] {
        const int fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        EXPECT_GE(fd, 0);
        int on = -1;
        EXPECT_EQ(ioctl(fd, TIOCGEXCL, &on), 0);
        ::close(fd);
        return on;
    };
    EXPECT_EQ(exclusive(), 1);
    EXPECT_TRUE(port.close());
    EXPECT_EQ(exclusive(), 0);
}

// Another process holds the device: refused the same way; free again when that process has gone.
TEST_F(ComPortOnPty, AnotherProcessHoldingTheDeviceKeepsUsOut) {
    ASSERT_TRUE(port.close());
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ComPort holder(settingsFor(kPort));
        char byte = holder.open() ? 'y' : 'n';
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    try {
        port.open();
        ADD_FAILURE() << "opened a device another process holds";
    } catch (const CommError& e) {
        EXPECT_EQ(e.code, 1);
        EXPECT_NE(e.detail.find("se vec koristi u drugom programu"), std::string::npos) << e.detail;
    }
    ASSERT_EQ(::write(release[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(port.open());
    for (const int fd : {ready[0], ready[1], release[0], release[1]}) {
        ::close(fd);
    }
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

// Every open failure names the device and its cause in words a user can act on.
TEST(ComPortOpen, FailuresCarryTheirCodes) {
    PtyPair pty;
    char folder[] = "/tmp/dravlin-port-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string plainFile = std::string(folder) + "/ports.txt";
    ::close(::open(plainFile.c_str(), O_CREAT | O_WRONLY, 0644));
    const struct {
        std::string device;
        int baud;
        int code;
        std::string reason; // after the device and ": "
    } cases[] = {
        {"/nonexistent/ttyDravlin", 19200, 1,
         "uredjaj ne postoji (adapter nije prikljucen, ili je ime pogresno)"},
        {plainFile, 19200, 1, "nije serijski uredjaj (obicna datoteka, folder ili drugi uredjaj)"},
        {folder, 19200, 1, "nije serijski uredjaj (obicna datoteka, folder ili drugi uredjaj)"},
        {"/dev/null", 19200, 1,
         "nije serijski uredjaj (obicna datoteka, folder ili drugi uredjaj)"},
        {pty.slavePath(), 12345, 3, "no such line (12345 baud, 8 data bits)"},
    };
    for (const auto& c : cases) {
        ::setenv("DRAVLIN_COM8", c.device.c_str(), 1);
        ComPort port(settingsFor(8, c.baud));
        try {
            port.open();
            ADD_FAILURE() << c.device << " opened";
        } catch (const CommError& e) {
            EXPECT_EQ(e.code, c.code) << c.device;
            EXPECT_EQ(e.detail, c.device + ": " + c.reason);
        }
        EXPECT_FALSE(port.isOpen());
        EXPECT_FALSE(port.close());
    }
    ::unlink(plainFile.c_str());
    ::rmdir(folder);
    ::unsetenv("DRAVLIN_COM8");
}

// The system refuses the open itself: the user is told the fix when it is theirs to make. Played
// through the seam, as the tests run as root, where permissions are not checked.
TEST(ComPortOpen, RefusedOpensSayWhy) {
    const struct {
        int error;
        std::string reason;
    } cases[] = {
        {EACCES, "nemate pravo da otvorite uredjaj. Korisnik mora biti u grupi dialout (sudo "
                 "usermod -aG dialout $USER), pa se ponovo prijaviti na sistem."},
        {EBUSY, "port se vec koristi u drugom programu (zatvorite taj program, pa pokusajte "
                "ponovo)"},
        {ENXIO, "uredjaj ne postoji (adapter nije prikljucen, ili je ime pogresno)"},
        // The common system reasons in the workbench's words, the rare ones in the system's.
        {EIO, "greska pri citanju ili pisanju (uredjaj ne radi ispravno ili je izvucen)"},
        {ELOOP, "Too many levels of symbolic links"},
    };
    ::setenv("DRAVLIN_COM8", "/dev/ttyUSB0", 1);
    for (const auto& c : cases) {
        ComPort::DriverSeam seam;
        seam.openDevice = [&c](const std::string&, int) {
            errno = c.error;
            return -1;
        };
        ComPort port(settingsFor(8), seam);
        try {
            port.open();
            ADD_FAILURE() << c.error << " opened";
        } catch (const CommError& e) {
            EXPECT_EQ(e.code, 1);
            EXPECT_EQ(e.detail, "/dev/ttyUSB0: " + c.reason);
        }
    }
    ::unsetenv("DRAVLIN_COM8");
}

// Low latency is asked for on open where the driver has it off, and put back on close; a device
// without the setting, or whose driver refuses, is used as it is.
TEST(ComPortOpen, LowLatencyIsTakenOnOpenAndGivenBackOnClose) {
    PtyPair pty;
    pty.exportAs(8);
    const struct {
        const char* name;
        std::optional<bool> before;
        bool driverAgrees;
        std::vector<std::string> calls; // the requests made, open then close
    } cases[] = {
        {"off, then on", false, true, {"on", "off"}},
        {"already on", true, true, {}},
        {"no such setting", std::nullopt, true, {}},
        {"refused", false, false, {"on"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> calls;
        ComPort::DriverSeam seam;
        seam.lowLatency = [&c](int) { return c.before; };
        seam.setLowLatency = [&](int fd, bool on) {
            EXPECT_GE(fd, 0) << c.name;
            calls.push_back(on ? "on" : "off");
            return c.driverAgrees;
        };
        ComPort port(settingsFor(8), seam);
        EXPECT_TRUE(port.open()) << c.name;
        EXPECT_TRUE(port.write("x")) << c.name;
        EXPECT_EQ(pty.receive(1), "x") << c.name;
        EXPECT_TRUE(port.close()) << c.name;
        EXPECT_EQ(calls, c.calls) << c.name;
    }
    ::unsetenv("DRAVLIN_COM8");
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
