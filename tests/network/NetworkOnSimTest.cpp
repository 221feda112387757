// The tester's engine reaching dravlin-sim over the network, as an engineer reaches a register
// behind a port server: over raw TCP to the emulator's own listener, and over RFC 2217 to ser2net
// in front of the emulator's terminal. The port is mapped to the address (DRAVLIN_COMn), so the
// road is the one every program takes: ComPort, then the network link.
#include "ComPort.h"
#include "EcrSession.h"
#include "Errors.h"
#include "FileBytes.h"
#include "PortServer.h"
#include "SettledReceipt.h"
#include "SimTerminal.h"

#include <gtest/gtest.h>

#include <array>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <termios.h>

using namespace simtest;

namespace {

constexpr int kPort = 9;

enum class Kind { Tcp, Rfc2217 };

std::string kindName(const testing::TestParamInfo<Kind>& info) {
    return info.param == Kind::Tcp ? "Tcp" : "Rfc2217";
}

dravlin::PortSettings settings(int baud = 19200) {
    return dravlin::PortSettings(kPort, baud, dravlin::port::kEightDataBits,
                                 dravlin::port::kNoParity, dravlin::port::kOneStopBit,
                                 dravlin::port::kNoHandshake, dravlin::port::kDtrOff);
}

// The emulator on the network by one kind of link, the port mapped to it. A restart keeps the
// address: the TCP listener takes its port again, ser2net opens the new terminal through the
// link file.
class RemoteRegister {
public:
    RemoteRegister(Kind kind, std::vector<std::string> options)
        : kind_(kind), options_(std::move(options)),
          linkFile_(scratchFile("net-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)))) {
        start("127.0.0.1:0");
        if (kind_ == Kind::Rfc2217) {
            portServer_ = std::make_unique<PortServer>(linkFile_.string());
            url_ = portServer_->url();
        } else {
            url_ = sim_->device();
        }
        ::setenv(("DRAVLIN_COM" + std::to_string(kPort)).c_str(), url_.c_str(), 1);
    }
    ~RemoteRegister() { ::unsetenv(("DRAVLIN_COM" + std::to_string(kPort)).c_str()); }

    bool ready() const { return !sim_->device().empty() && (!portServer_ || portServer_->ready()); }
    std::string why() const { return sim_->output(); }
    const std::string& url() const { return url_; }
    SimProcess& sim() { return *sim_; }
    const std::filesystem::path& linkFile() const { return linkFile_; }

    // A new emulator at the same address, the old one gone.
    void restart() {
        sim_.reset();
        start(url_.substr(url_.find("//") + 2));
    }

private:
    void start(const std::string& listen) {
        std::vector<std::string> args = options_;
        if (kind_ == Kind::Tcp) {
            args.insert(args.end(), {"--listen", listen});
        } else {
            args.insert(args.end(), {"--link-file", linkFile_.string()});
        }
        sim_ = std::make_unique<SimProcess>(args);
    }

    Kind kind_;
    std::vector<std::string> options_;
    std::filesystem::path linkFile_;
    std::unique_ptr<SimProcess> sim_;
    std::unique_ptr<PortServer> portServer_;
    std::string url_;
};

class NetworkOnSim : public testing::TestWithParam<Kind> {};

} // namespace

// Each family of commands once: log-on, clock and tax rates, the header, a receipt sold, voided,
// paid, the totalizers, the display, an article written and read back, and a report that keeps
// the register busy (its busy bytes 0xC1 polled). A name and a display line with the byte 0xFF
// cross doubled on the way out and undoubled on the way back.
TEST_P(NetworkOnSim, EveryCommandFamilyWorksAsOnALocalPort) {
    const auto roll = scratchFile("net-roll-" + kindName({GetParam(), 0}) + ".txt");
    {
        RemoteRegister reg(GetParam(),
                           {"--roll", roll.string(), "--busy-ms", "300", "--articles", "0"});
        ASSERT_TRUE(reg.ready()) << reg.why();
        dravlin::ComPort port(settings());
        ASSERT_TRUE(port.open());
        dravlin::EcrSession session(&port);
        ASSERT_NE(session.logOn(), 0);

        session.readClock();
        std::array<std::int32_t, 9> rates{};
        session.readTaxRates(rates);
        std::array<std::string, 5> header;
        std::array<bool, 5> doubleSize{};
        session.readHeader(header, doubleSize);

        session.setReceiptDefaults("1", "Pera");
        session.sellLine("Hleb", 4550, 2000, 3, 1);
        session.sellLine("Sok", 9900, 1000, 2, 4);
        session.voidLine("Sok", 9900, 1000);
        EXPECT_EQ(session.subtotal(), 9100);
        EXPECT_TRUE(session.payReceipt(10000, 0, 0));
        std::array<std::string, 13> totals;
        session.readTotalizers(totals);
        EXPECT_NE(std::find(totals.begin(), totals.end(), "91.00"), totals.end());

        const std::string withFF = "Kafa \xff"
                                   "1";
        session.showOnDisplay(withFF, "\xff\xff");
        dravlin::ArticleRecord article{withFF, 12345, 1, 0, 0, 0};
        session.writeArticle(article);
        EXPECT_EQ(session.readArticle("", dravlin::ArticleCommands::kReadNext).name, withFF)
            << "0xFF back from the register";

        session.printInterimReport();
        EXPECT_EQ(dravlin::processLastStatus(), 0);
        port.close();
        reg.sim().stop();
    }
    const std::string printed = fileBytes(roll);
    std::filesystem::remove(roll);
    EXPECT_NE(printed.find("Hleb"), std::string::npos) << printed;
}

// Noise bytes 0xFF before every reply frame reach the reader as the line's own (undoubled), and
// the session reads past them as on a local port.
TEST_P(NetworkOnSim, NoiseBytesFFArriveUndoubled) {
    RemoteRegister reg(GetParam(), {"--roll", "/dev/null", "--noise", "1"});
    ASSERT_TRUE(reg.ready()) << reg.why();
    dravlin::ComPort port(settings());
    std::string received;
    port.setReceiveHook([&received](const std::string& got) { received += got; });
    ASSERT_TRUE(port.open());
    dravlin::EcrSession session(&port);
    ASSERT_NE(session.logOn(), 0);
    std::array<std::int32_t, 9> rates{};
    session.readTaxRates(rates);
    EXPECT_NE(received.find("\xff\x1bP"), std::string::npos);
    EXPECT_EQ(received.find("\xff\xff"), std::string::npos) << "never doubled on arrival";
}

// Sales settled under random faults: every line ends done, or not done and sold again, and the
// register's subtotal is exactly the lines done; nothing lost, nothing twice.
TEST_P(NetworkOnSim, ASettleUnderFaultsLosesAndDoublesNothing) {
    RemoteRegister reg(GetParam(), {"--roll", "/dev/null", "--fault-rate", "25", "--seed", "5"});
    ASSERT_TRUE(reg.ready()) << reg.why();
    dravlin::ComPort port(settings());
    ASSERT_TRUE(port.open());
    dravlin::EcrSession session(&port);
    ASSERT_NE(session.logOn(), 0);
    session.setReceiptDefaults("1", "Pera");
    dravlin::SettledReceipt receipt(session);
    std::int64_t expected = 0;
    for (int line = 1; line <= 6; ++line) {
        const std::int32_t price = 100 * line;
        dravlin::Settlement settled;
        for (int attempt = 0; attempt < 6; ++attempt) {
            settled = receipt.sell("Artikal" + std::to_string(line), price, 1000, 1, 0);
            if (settled.outcome != dravlin::Settlement::Outcome::NotDone) {
                break;
            }
        }
        ASSERT_EQ(settled.outcome, dravlin::Settlement::Outcome::Done)
            << "line " << line << " cause " << settled.cause.code << " " << settled.cause.detail;
        expected += price;
    }
    std::int64_t subtotal = -1;
    for (int attempt = 0; attempt < 10 && subtotal < 0; ++attempt) {
        try {
            subtotal = session.subtotal();
        } catch (const dravlin::CommError&) {
        }
    }
    EXPECT_EQ(subtotal, expected);
}

// The far end going mid-session is the lost-device error with its cause; once the register is
// back (the emulator restarted at the same address), a new opening of the same port works: no
// dead link that needs the program restarted.
TEST_P(NetworkOnSim, AFarEndThatGoesIsALostDeviceAndARestartedOneIsReachedAgain) {
    RemoteRegister reg(GetParam(), {"--roll", "/dev/null", "--hangup-after", "1"});
    ASSERT_TRUE(reg.ready()) << reg.why();
    dravlin::ComPort port(settings());
    ASSERT_TRUE(port.open());
    {
        dravlin::EcrSession session(&port);
        ASSERT_NE(session.logOn(), 0);
        session.readClock();
        reg.sim().reap();
        try {
            session.readClock();
            FAIL() << "a command after the far end went through";
        } catch (const dravlin::CommError& error) {
            EXPECT_TRUE(error.code == dravlin::kErrorReadingPort ||
                        error.code == dravlin::kErrorWriting)
                << error.code << " " << error.detail;
            EXPECT_EQ(error.detail.rfind(reg.url(), 0), 0u) << error.detail;
            EXPECT_NE(error.detail.find("druga strana"), std::string::npos) << error.detail;
        }
        EXPECT_TRUE(port.deviceLost());
    }
    port.close();
    reg.restart();
    ASSERT_TRUE(reg.ready()) << reg.why();
    ASSERT_TRUE(port.open());
    dravlin::EcrSession session(&port);
    EXPECT_NE(session.logOn(), 0);
    session.readClock();
}

// Connections one after another: a closed one leaves the line to the next.
TEST_P(NetworkOnSim, ConnectionsFollowOneAnother) {
    RemoteRegister reg(GetParam(), {"--roll", "/dev/null"});
    ASSERT_TRUE(reg.ready()) << reg.why();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        dravlin::ComPort port(settings());
        ASSERT_TRUE(port.open());
        dravlin::EcrSession session(&port);
        EXPECT_NE(session.logOn(), 0);
        session.readClock();
    }
}

// The emulator listens on loopback unless told otherwise, a bare port included, and takes only a
// numeric address: it asks no name server.
TEST(EmulatorListener, LoopbackByDefaultAndNumericAddressesOnly) {
    SimProcess bare({"--roll", "/dev/null", "--listen", "0"});
    EXPECT_EQ(bare.device().rfind("tcp://127.0.0.1:", 0), 0u) << bare.output();
    EXPECT_NE(bare.output().find("listening on " + bare.device()), std::string::npos);

    SimProcess named({"--roll", "/dev/null", "--listen", "kasa-3:4001"});
    named.expectExitCode(1);
    named.reap();
    EXPECT_TRUE(named.device().empty());
}

INSTANTIATE_TEST_SUITE_P(Links, NetworkOnSim, testing::Values(Kind::Tcp, Kind::Rfc2217), kindName);

// The far serial port is set up as the settings say: ser2net applies them to the emulator's
// terminal, where the test reads them back.
TEST(Rfc2217OnSim, TheFarPortTakesTheSettings) {
    RemoteRegister reg(Kind::Rfc2217, {"--roll", "/dev/null"});
    ASSERT_TRUE(reg.ready()) << reg.why();
    dravlin::ComPort port(dravlin::PortSettings(
        kPort, 38400, 7, dravlin::port::kEvenParity, dravlin::port::kTwoStopBits,
        dravlin::port::kNoHandshake, dravlin::port::kDtrOff));
    ASSERT_TRUE(port.open());
    const int fd = ::open(reg.linkFile().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios mode{};
    ASSERT_EQ(::tcgetattr(fd, &mode), 0);
    ::close(fd);
    // A pseudo-terminal keeps 8 data bits and no parity whatever it is told; the link's request
    // for them is checked byte for byte in the engine's tests.
    EXPECT_EQ(cfgetospeed(&mode), B38400);
    EXPECT_NE(mode.c_cflag & CSTOPB, 0u);
}

// The faults only real servers show: nothing listening where the emulator or ser2net was, and a
// port server up in front of a register that is not there (ser2net drops the connection when it
// cannot open its port).
TEST(NetworkFaultsOnSim, NothingListeningAndAPortServerWithoutItsPort) {
    struct Row {
        const char* name;
        std::string address;
        int code;
        const char* cause;
    };
    const int nobody = freeLoopbackPort();
    const auto missing = scratchFile("net-missing-device");
    PortServer orphan(missing.string());
    ASSERT_TRUE(orphan.ready());
    const Row rows[] = {
        {"tcp, nothing listening", "tcp://127.0.0.1:" + std::to_string(nobody), 1, "veza odbijena"},
        {"rfc2217, nothing listening", "rfc2217://127.0.0.1:" + std::to_string(nobody), 1,
         "veza odbijena"},
        {"rfc2217, the far port missing", orphan.url(), 1, "server porta je prekinuo vezu"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ::setenv(("DRAVLIN_COM" + std::to_string(kPort)).c_str(), row.address.c_str(), 1);
        dravlin::ComPort port(settings());
        try {
            port.open();
            ADD_FAILURE() << "opened";
        } catch (const dravlin::CommError& error) {
            EXPECT_EQ(error.code, row.code) << error.detail;
            EXPECT_NE(error.detail.find(row.cause), std::string::npos) << error.detail;
        }
        EXPECT_FALSE(port.isOpen());
    }
    ::unsetenv(("DRAVLIN_COM" + std::to_string(kPort)).c_str());
}
