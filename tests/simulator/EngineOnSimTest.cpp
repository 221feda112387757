// The tester's engine, through its own serial port, against dravlin-sim on a pseudo-terminal: the
// whole road of a request as it runs with a register on the desk.
#include "ComPort.h"
#include "EcrSession.h"
#include "Errors.h"
#include "SimTerminal.h"
#include "Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

using namespace simtest;

namespace {

constexpr int kPort = 6;

// Joins one simulator process to one ComPort. Construction only publishes the device path in the
// environment and installs the hook; a test must still check the device and open the port. The
// hook captures this, so an object must stay where it was built.
class EngineOnSim {
public:
    explicit EngineOnSim(const std::vector<std::string>& options) : sim(options) {
        ::setenv(("DRAVLIN_COM" + std::to_string(kPort)).c_str(), sim.device().c_str(), 1);
        port.setReceiveHook([this](std::string text) { received.push_back(std::move(text)); });
    }

    SimProcess sim;
    dravlin::ComPort port{dravlin::PortSettings(
        kPort, 19200, dravlin::port::kEightDataBits, dravlin::port::kNoParity,
        dravlin::port::kOneStopBit, dravlin::port::kNoHandshake, dravlin::port::kDtrOff)};
    std::vector<std::string> received;
};

// Reads the file byte for byte; a path that cannot be opened gives an empty string, so the
// searches in it simply fail.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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
        // Prices are in hundredths and quantities in thousandths: 4550 times 2000 / 1000 is 9100.
        // The 9900 of Sok is sold and then voided, which leaves the subtotal at 9100.
        session.sellLine("Hleb", 4550, 2000, 3, 1);
        session.sellLine("Sok", 9900, 1000, 2, 4);
        session.voidLine("Sok", 9900, 1000);
        EXPECT_EQ(session.subtotal(), 9100);
        // 5000 is short of 9100, and the refusal must leave the receipt open, or the payment of
        // 10000 after it could not close it.
        EXPECT_FALSE(session.payReceipt(5000, 0, 0)) << "a payment below the total is refused";
        EXPECT_EQ(dravlin::lastStatus(), 59);
        EXPECT_TRUE(session.payReceipt(10000, 0, 0));
        EXPECT_FALSE(session.receiptOpen());

        std::array<std::string, 13> totals;
        session.readTotalizers(totals);
        EXPECT_TRUE(std::any_of(totals.begin(), totals.end(),
                                [](const std::string& t) { return t == "91.00"; }))
            << totals[9] << " " << totals[11];
        // The child is ended first so that the roll is complete when it is read below.
        line.sim.stop();
    }
    const std::string printed = readFile(roll);
    std::filesystem::remove(roll);
    EXPECT_NE(printed.find("Hleb"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Pera"), std::string::npos) << printed;
}

TEST(EngineOnSim, AReportThatKeepsTheRegisterBusyIsWaitedForWithEnq) {
    // Longer than the 3 s a reply byte may take, so the tester has to poll.
    EngineOnSim line({"--roll", "/dev/null", "--busy-ms", "4500"});
    ASSERT_FALSE(line.sim.device().empty()) << line.sim.output();
    ASSERT_TRUE(line.port.open());
    dravlin::EcrSession session(&line.port);
    const dravlin::ClockRecord now = session.readClock();
    // Drops what readClock received, so a busy byte found later can only come from the report.
    line.received.clear();
    session.printDailyReport(now);
    EXPECT_EQ(dravlin::lastStatus(), 0);
    // Only a chunk of exactly one byte counts; a byte inside a longer reply that happens to look
    // busy does not.
    const bool sawBusy = std::any_of(line.received.begin(), line.received.end(), [](const auto& t) {
        return t.size() == 1 && dravlin::isBusyByte(t[0]);
    });
    EXPECT_TRUE(sawBusy) << "the register never answered ENQ with a busy byte";
}

TEST(EngineOnSim, FaultsOnTheLineReachTheCallerAsTheirCommError) {
    const struct {
        const char* option;
        int code;
    } cases[] = {
        {"--checksum-fault", dravlin::kErrorChecksum},
        {"--drop", dravlin::kErrorChecksum},
    };
    for (const auto& c : cases) {
        // An interval of 1 makes the fault hit the very first exchange, and a new child for each
        // case keeps the faults apart.
        EngineOnSim line({"--roll", "/dev/null", c.option, "1"});
        ASSERT_FALSE(line.sim.device().empty()) << line.sim.output();
        ASSERT_TRUE(line.port.open());
        dravlin::EcrSession session(&line.port);
        try {
            session.readClock();
            ADD_FAILURE() << c.option << " went unnoticed";
        } catch (const dravlin::CommError& e) {
            EXPECT_EQ(e.code, c.code) << c.option;
        }
    }
}

TEST(EngineOnSim, FlowControlAndNoiseBytesDoNotDisturbTheExchange) {
    for (const char* option : {"--xonxoff", "--noise"}) {
        EngineOnSim line({"--roll", "/dev/null", option, "1"});
        ASSERT_FALSE(line.sim.device().empty()) << line.sim.output();
        ASSERT_TRUE(line.port.open());
        dravlin::EcrSession session(&line.port);
        std::array<std::int32_t, 9> rates{};
        session.readTaxRates(rates);
        EXPECT_EQ(dravlin::lastStatus(), 0) << option;
        // The array starts zeroed, so 2000 must have come over the line; a status of 0 alone would
        // not show that.
        EXPECT_EQ(rates[0], 2000) << option;
    }
}

namespace {

struct OneCommandFault {
    const char* name;
    std::vector<std::string> options; // hitting the second reply (or request)
    int code;                         // what the second command gives; 0: it succeeds
};

// GoogleTest finds this by argument-dependent lookup, so it must share the struct's namespace;
// without it a failing parameter would be shown as raw bytes.
void PrintTo(const OneCommandFault& c, std::ostream* out) {
    *out << c.name;
}

class FaultOnTheSecondCommand : public ::testing::TestWithParam<OneCommandFault> {};

// Each fault costs at most the command it hit, which ends with its error in bounded time; the
// command after it works. The bound is generous: it only tells an ended wait from the endless ones
// these faults used to cause (a lost request held the program for 20 minutes).
TEST_P(FaultOnTheSecondCommand, EndsWithItsErrorAndTheNextCommandWorks) {
    std::vector<std::string> options{"--roll", "/dev/null"};
    options.insert(options.end(), GetParam().options.begin(), GetParam().options.end());
    EngineOnSim line(options);
    ASSERT_FALSE(line.sim.device().empty()) << line.sim.output();
    ASSERT_TRUE(line.port.open());
    dravlin::EcrSession session(&line.port);
    std::array<std::int32_t, 9> rates{};
    // Uses up the first exchange cleanly, so that the options set to 2 strike the next command.
    session.readTaxRates(rates);
    ASSERT_EQ(rates[0], 2000);

    // Overwrites the good rates, so that 2000 left from the first read cannot pass for a new
    // answer.
    rates.fill(-1);
    const auto started = std::chrono::steady_clock::now();
    int code = 0;
    try {
        session.readTaxRates(rates);
    } catch (const dravlin::CommError& e) {
        code = e.code;
    }
    EXPECT_EQ(code, GetParam().code);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(90));
    if (code == 0) {
        EXPECT_EQ(rates[0], 2000);
    }

    rates.fill(-1);
    // Outside any try block, so an exception here fails the test. In the LateTail case this read
    // must also get past the bytes left behind by the cut reply.
    session.readTaxRates(rates);
    EXPECT_EQ(rates[0], 2000);
    EXPECT_EQ(dravlin::lastStatus(), 0);
    EXPECT_FALSE(line.port.deviceLost());
}

// The lambda makes the fault's name the end of the test name, as in
// EndsWithItsErrorAndTheNextCommandWorks/BadEcho, so each name must be unique and hold no spaces
// or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultOnTheSecondCommand,
    ::testing::Values(
        OneCommandFault{"BadEcho", {"--bad-echo", "2"}, dravlin::kErrorSync},
        OneCommandFault{"Endless", {"--endless", "2"}, dravlin::kErrorSync},
        // The cut reply fails; its tail, late ahead of the next reply, is left behind.
        OneCommandFault{"LateTail", {"--late-tail", "2"}, dravlin::kErrorChecksum},
        OneCommandFault{"LostRequest", {"--lose-request", "2"}, dravlin::kErrorTimeout},
        OneCommandFault{"Noise", {"--noise", "2"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

TEST(EngineOnSim, AHangUpIsALostDeviceAtOnce) {
    EngineOnSim line({"--roll", "/dev/null", "--hangup-after", "1"});
    ASSERT_FALSE(line.sim.device().empty()) << line.sim.output();
    ASSERT_TRUE(line.port.open());
    dravlin::EcrSession session(&line.port);
    session.readClock();
    // Waits until the child is gone, so the second readClock meets a closed device and not one
    // still shutting down.
    line.sim.reap();
    try {
        session.readClock();
        FAIL() << "a command after the hang-up went through";
    } catch (const dravlin::CommError& e) {
        // A vanished device is told apart from a silent one, which gives kErrorTimeout in the
        // LostRequest case.
        EXPECT_EQ(e.code, dravlin::kErrorReadingPort);
    }
    EXPECT_TRUE(line.port.deviceLost());
}
