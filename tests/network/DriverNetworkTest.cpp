// DravlinConnect(n, ...) reaching a register on the network through the port map: the emulator's
// own TCP listener and ser2net's RFC 2217 in front of its terminal, each with a sale and the
// lost-device error after the far end goes; and a connection nobody answers named as one. (The
// library's message is its code's text; the cause is in the tester's and dravlin's messages.)
#include "Dravlin.h"
#include "Errors.h"
#include "PortServer.h"
#include "SimTerminal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdlib.h>

using namespace simtest;

namespace {

// Drives the C API against three port numbers mapped in a scratch configuration directory. The
// fixture starts two emulators, puts a port server in front of the second one's terminal, then
// writes the ports file from the addresses they report, so the processes must be up before the
// file is written. The tests connect by number alone. The API calls take no handle, so each test
// shares the library's one connection and has to leave it closed.
constexpr int kTcpPort = 11;
constexpr int kRfc2217Port = 12;
constexpr int kNobodyPort = 13;

class DriverNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/dravlin-driver-net-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        config_ = pattern;
        // An unset variable and an empty one both leave savedConfig_ empty, and TearDown then
        // unsets it.
        if (const char* saved = getenv("XDG_CONFIG_HOME")) {
            savedConfig_ = saved;
        }
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        // DRAVLIN_COMn in the environment maps a port too, so an inherited one could compete with
        // the entry in the ports file written below.
        for (const int port : {kTcpPort, kRfc2217Port, kNobodyPort}) {
            ::unsetenv(("DRAVLIN_COM" + std::to_string(port)).c_str());
        }
        linkFile_ = config_ / "register";
        tcpSim_ = std::make_unique<SimProcess>(
            std::vector<std::string>{"--roll", "/dev/null", "--listen", "127.0.0.1:0"});
        ptySim_ = std::make_unique<SimProcess>(
            std::vector<std::string>{"--roll", "/dev/null", "--link-file", linkFile_.string()});
        ASSERT_FALSE(tcpSim_->device().empty()) << tcpSim_->output();
        ASSERT_FALSE(ptySim_->device().empty()) << ptySim_->output();
        // The port server reaches the emulator's terminal through the link file, so ptySim_ has to
        // be running first.
        portServer_ = std::make_unique<PortServer>(linkFile_.string());
        ASSERT_TRUE(portServer_->ready());
        std::filesystem::create_directories(config_ / "dravlin");
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before a test connects.
        std::ofstream(config_ / "dravlin/ports")
            << "COM" << kTcpPort << " = " << tcpSim_->device() << "\n"
            << "COM" << kRfc2217Port << " = " << portServer_->url() << "\n"
            << "COM" << kNobodyPort << " = tcp://127.0.0.1:" << freeLoopbackPort() << "\n";
    }
    void TearDown() override {
        // Runs even when a test stopped at a failed ASSERT with the connection still open, and
        // before the processes at the far end go.
        DravlinDisconnect();
        portServer_.reset();
        tcpSim_.reset();
        ptySim_.reset();
        std::filesystem::remove_all(config_);
        if (savedConfig_.empty()) {
            ::unsetenv("XDG_CONFIG_HOME");
        } else {
            ::setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
        }
    }

    std::filesystem::path config_;
    std::filesystem::path linkFile_;
    std::string savedConfig_;
    std::unique_ptr<SimProcess> tcpSim_;
    std::unique_ptr<SimProcess> ptySim_;
    std::unique_ptr<PortServer> portServer_;
};

} // namespace

TEST_F(DriverNetworkTest, TheMappedNetworkAddressSellsAndAFarEndGoneIsALostDevice) {
    struct Row {
        const char* name;
        int port;
        // Ends only what the link is connected to: for rfc2217 the port server stops while the
        // emulator behind it keeps running.
        std::function<void()> farEndGoes;
    };
    const Row rows[] = {
        {"tcp", kTcpPort, [this] { tcpSim_->stop(); }},
        {"rfc2217", kRfc2217Port, [this] { portServer_->stop(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(DravlinConnect(row.port, 19200), 0) << DravlinGetLastErrorMsg();
        ASSERT_EQ(DravlinSetCashier("1", "Pera"), DRAVLIN_DONE);
        EXPECT_EQ(DravlinSellPLU("Hleb", 4550, 2000, 3, 1), DRAVLIN_DONE)
            << DravlinGetLastErrorMsg();
        // 45.50 times a quantity of 2.000 is 4550 * 2000 / 1000 = 9100, which the 10000 paid next
        // covers.
        EXPECT_EQ(DravlinSubtotal(), 9100);
        EXPECT_EQ(DravlinPay(10000, 0, 0), DRAVLIN_DONE) << DravlinGetLastErrorMsg();
        row.farEndGoes();
        EXPECT_EQ(DravlinSubtotal(), DRAVLIN_FAILED);
        const int error = DravlinGetLastErrorID();
        // The loss may show while sending the request or while waiting for the reply, so either
        // code is right. The library reports them negated.
        EXPECT_TRUE(error == -dravlin::kErrorReadingPort || error == -dravlin::kErrorWriting)
            << error << " " << DravlinGetLastErrorMsg();
        // Frees the library's connection for the next row.
        DravlinDisconnect();
    }
}

TEST_F(DriverNetworkTest, NobodyListeningIsAPortThatCannotBeOpened) {
    EXPECT_EQ(DravlinConnect(kNobodyPort, 19200), 0);
    EXPECT_EQ(DravlinGetLastErrorID(), -dravlin::kErrorOpeningPort) << DravlinGetLastErrorMsg();
}
