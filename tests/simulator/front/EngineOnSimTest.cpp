// The tester's engine, through its own serial port, against dravlin-sim on a pseudo-terminal: the
// whole road of a request as it runs with a register on the desk.
#include "ComPort.h"
#include "EcrSession.h"
#include "Errors.h"
#include "FileBytes.h"
#include "SimTerminal.h"
#include "Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace simtest;

namespace {

constexpr int kEngineOnSimPort = 6;

class EngineOnSim {
public:
    explicit EngineOnSim(const std::vector<std::string>& options) : sim(options) {
        ::setenv(("DRAVLIN_COM" + std::to_string(kEngineOnSimPort)).c_str(), sim.device().c_str(),
                 1);
        port.setReceiveHook([this](std::string text) { received.push_back(std::move(text)); });
    }

    SimProcess sim;
    dravlin::ComPort port{dravlin::PortSettings(
        kEngineOnSimPort, 19200, dravlin::port::kEightDataBits, dravlin::port::kNoParity,
        dravlin::port::kOneStopBit, dravlin::port::kNoHandshake, dravlin::port::kDtrOff)};
    std::vector<std::string> received;
};

} // namespace

TEST(EngineOnSim, AWholeReceiptIsSoldPaidAndPrinted) {
    const auto roll = scratchFile("receipt-roll.txt");
    {
        EngineOnSim line({"--roll", roll.string(), "--baud", "19200"});
        ASSERT_FALSE(line.sim.device().empty()) << line.sim.output();
        ASSERT_TRUE(line.port.open());
        dravlin::EcrSession session(&line.port);
        ASSERT_NE(session.logOn(), 0);

        session.setReceiptDefaults("1", "Pera");
        session.sellLine("Hleb", 4550, 2000, 3, 1);
        session.sellLine("Sok", 9900, 1000, 2, 4);
        session.voidLine("Sok", 9900, 1000);
        EXPECT_EQ(session.subtotal(), 9100);
        EXPECT_FALSE(session.payReceipt(5000, 0, 0)) << "a payment below the total is refused";
        EXPECT_EQ(dravlin::processLastStatus(), 59);
        EXPECT_TRUE(session.payReceipt(10000, 0, 0));
        EXPECT_FALSE(session.receiptOpen());

        std::array<std::string, 13> totals;
        session.readTotalizers(totals);
        EXPECT_TRUE(std::any_of(totals.begin(), totals.end(),
                                [](const std::string& t) { return t == "91.00"; }))
            << totals[9] << " " << totals[11];
        line.sim.stop();
    }
    const std::string printed = fileBytes(roll);
    std::filesystem::remove(roll);
    EXPECT_NE(printed.find("Hleb"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Pera"), std::string::npos) << printed;
}

// Every fault on the line (a spoiled checksum, a dropped or cut reply, noise, flow-control bytes,
// a bad echo, an endless or late reply, a lost request) and a report that keeps the register busy
// run once, in FaultTableTest: the error that reaches the caller, the commands after it working,
// and nothing done lost or done twice.

TEST(EngineOnSim, AHangUpIsALostDeviceAtOnce) {
    EngineOnSim line({"--roll", "/dev/null", "--hangup-after", "1"});
    ASSERT_FALSE(line.sim.device().empty()) << line.sim.output();
    ASSERT_TRUE(line.port.open());
    dravlin::EcrSession session(&line.port);
    session.readClock();
    line.sim.reap();
    try {
        session.readClock();
        FAIL() << "a command after the hang-up went through";
    } catch (const dravlin::CommError& e) {
        EXPECT_EQ(e.code, dravlin::kErrorReadingPort);
    }
    EXPECT_TRUE(line.port.deviceLost());
}
