// Every fault dravlin-sim can put on the line, met by the tester's engine through its own serial
// port: the error the user is shown, that the session (or, after a hang-up, a new connection)
// goes on working, and that nothing the register had already done is lost or done twice.
//
// With DRAVLIN_FAULT_TABLE set, each case also prints a row with the measured times; the line is
// then paced at DRAVLIN_FAULT_TABLE_BAUD (default 19200) and the generator hangs up after
// DRAVLIN_FAULT_TABLE_HANGUP articles (default 7500, the middle of the load test).
#include "ComPort.h"
#include "EcrSession.h"
#include "Errors.h"
#include "RollLines.h"
#include "SimTerminal.h"
#include "Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace simtest;

namespace {

constexpr int kFaultTablePort = 7;
// Hang-ups in the test come early, to keep it short; where does not matter to the engine.
constexpr int kTestHangUpAfter = 300;

enum class Scenario {
    Receipt, // five sale lines, the fault on the fourth (or on the subtotal), then paid
    Report,  // a daily report that keeps the register busy
    SwitchedOff,
    Generator, // the article load test, 14,999 articles, until the line goes
};

struct FaultRow {
    const char* name;
    std::vector<std::string> options;
    Scenario scenario;
    std::string seen; // what reaches the user: "none", "CommError 17", ...
    bool hitIsDone;   // the command the fault hit was done by the register all the same
};

void PrintTo(const FaultRow& row, std::ostream* out) {
    *out << row.name;
}

bool tableWanted() {
    return std::getenv("DRAVLIN_FAULT_TABLE") != nullptr;
}

std::string envOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

std::string describe(const dravlin::CommError& e) {
    return "CommError " + std::to_string(e.code);
}

// expected may name alternatives of one kind: "CommError 8|9".
bool isOneOf(const std::string& seen, const std::string& expected) {
    const auto space = expected.find(' ');
    if (space == std::string::npos) {
        return seen == expected;
    }
    std::string codes = expected.substr(space + 1);
    for (std::size_t bar; !codes.empty();
         codes.erase(0, bar == std::string::npos ? bar : bar + 1)) {
        bar = codes.find('|');
        if (seen == expected.substr(0, space + 1) + codes.substr(0, bar)) {
            return true;
        }
    }
    return false;
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One step as the tester's general error path sees it: the failure it would show, and how long the
// step took.
struct Outcome {
    std::string seen = "none";
    double seconds = 0;
};

Outcome run(const std::function<void()>& step) {
    Outcome outcome;
    const auto start = Clock::now();
    try {
        step();
    } catch (const dravlin::CommError& e) {
        outcome.seen = describe(e);
    } catch (const dravlin::ECRStringError& e) {
        outcome.seen = "ECRStringError " + std::to_string(e.code);
    }
    outcome.seconds = secondsSince(start);
    return outcome;
}

// dravlin-sim and the tester's port and session on it, as "Povezi" builds them.
class Connection {
public:
    explicit Connection(std::vector<std::string> options)
        : sim_(withLine(std::move(options))),
          port_(dravlin::PortSettings(kFaultTablePort, 19200, dravlin::port::kEightDataBits,
                                      dravlin::port::kNoParity, dravlin::port::kOneStopBit,
                                      dravlin::port::kNoHandshake, dravlin::port::kDtrOff)) {
        ::setenv(("DRAVLIN_COM" + std::to_string(kFaultTablePort)).c_str(), sim_.device().c_str(),
                 1);
        port_.setReceiveHook([this](std::string text) { received_.push_back(std::move(text)); });
    }

    // True when the port opened; the log-on is the caller's, as a switched-off register fails it.
    bool connect() {
        if (sim_.device().empty() || !port_.open()) {
            return false;
        }
        session_ = std::make_unique<dravlin::EcrSession>(&port_);
        session_->setMonitorHook([this](const std::string& text) { sent_.push_back(text); });
        session_->setReceiptDefaults("1", "Pera");
        return true;
    }

    SimProcess& sim() { return sim_; }
    dravlin::ComPort& port() { return port_; }
    dravlin::EcrSession& session() { return *session_; }
    const std::vector<std::string>& sent() const { return sent_; }
    // Every read as the port took it, the ENQ answers among them.
    std::vector<std::string>& received() { return received_; }

private:
    static std::vector<std::string> withLine(std::vector<std::string> options) {
        if (std::find(options.begin(), options.end(), "--roll") == options.end()) {
            options.insert(options.end(), {"--roll", "/dev/null"});
        }
        if (tableWanted()) {
            options.push_back("--baud");
            options.push_back(envOr("DRAVLIN_FAULT_TABLE_BAUD", "19200"));
        }
        return options;
    }

    SimProcess sim_;
    dravlin::ComPort port_;
    std::unique_ptr<dravlin::EcrSession> session_;
    std::vector<std::string> sent_;
    std::vector<std::string> received_;
};

// What a row found, for the printed table.
struct Finding {
    std::string options; // those the scenario adds to the row's
    Outcome hit;
    std::string usableAfter;
    std::string nothingLost;
};

void printRow(const FaultRow& row, const Finding& found) {
    if (!tableWanted()) {
        return;
    }
    std::string options = found.options;
    for (const auto& option : row.options) {
        options += (options.empty() ? "" : " ") + option;
    }
    std::printf("| %s | %s | %s | %.2f s | %s | %s |\n", row.name, options.c_str(),
                found.hit.seen.c_str(), found.hit.seconds, found.usableAfter.c_str(),
                found.nothingLost.c_str());
    std::fflush(stdout);
}

struct ReceiptLine {
    const char* name;
    std::int32_t price;
};

// Five lines; the receipt rows hit the fourth one's reply (reply 5, after "*t" and three lines).
constexpr std::array<ReceiptLine, 5> kLines{
    {{"Kruske", 1000}, {"Sljive", 2000}, {"Tresnje", 3000}, {"Visnje", 4000}, {"Dunje", 5000}}};
constexpr std::size_t kHitLine = 3;

Finding receiptScenario(const FaultRow& row, const std::filesystem::path& roll) {
    Finding found;
    std::int32_t expectedTotal = 0;
    {
        std::vector<std::string> options{"--roll", roll.string()};
        options.insert(options.end(), row.options.begin(), row.options.end());
        Connection line(options);
        EXPECT_TRUE(line.connect() && line.session().logOn() != 0) << line.sim().output();
        if (::testing::Test::HasFailure()) {
            return found;
        }
        auto& session = line.session();
        std::vector<Outcome> outcomes;
        outcomes.push_back(run([&] { session.openReceipt({}, {}); }));
        for (const auto& sale : kLines) {
            outcomes.push_back(run([&] { session.sellLine(sale.name, sale.price, 1000, 1, 0); }));
        }
        std::int32_t subtotal = -1;
        outcomes.push_back(run([&] { subtotal = session.subtotal(); }));
        if (subtotal < 0) {
            // The user asks again.
            outcomes.push_back(run([&] { subtotal = session.subtotal(); }));
        }
        for (const auto& outcome : outcomes) {
            if (outcome.seen != "none") {
                found.hit = outcome;
                break;
            }
        }
        if (found.hit.seen == "none") {
            found.hit = outcomes[1 + kHitLine];
        }
        EXPECT_PRED2(isOneOf, found.hit.seen, row.seen);
        for (std::size_t i = 0; i < kLines.size(); ++i) {
            if (i != kHitLine || row.hitIsDone) {
                expectedTotal += kLines[i].price;
            }
        }
        EXPECT_EQ(subtotal, expectedTotal) << "the register's subtotal";
        bool paid = false;
        const Outcome pay = run([&] { paid = session.payReceipt(subtotal, 0, 0); });
        EXPECT_EQ(pay.seen, "none");
        EXPECT_TRUE(paid) << "the receipt after the fault could not be paid";
        EXPECT_FALSE(line.port().deviceLost());
        found.usableAfter = paid ? "yes: next lines, subtotal and payment work" : "NO";
        line.sim().stop();
    }
    const auto printed = readLines(roll);
    std::string onReceipt;
    bool allThere = true;
    for (std::size_t i = 0; i < kLines.size(); ++i) {
        const bool expected = i != kHitLine || row.hitIsDone;
        bool there = false;
        for (const auto& text : printed) {
            there = there || text.starts_with(kLines[i].name);
        }
        EXPECT_EQ(there, expected) << kLines[i].name << " on the receipt";
        allThere = allThere && there == expected;
        onReceipt += there ? std::to_string(i + 1) : "";
    }
    found.nothingLost = std::string(allThere ? "yes" : "NO") + ": lines " + onReceipt +
                        " on the receipt, total " + std::to_string(expectedTotal / 100) + ".00";
    return found;
}

Finding reportScenario(const FaultRow& row) {
    Finding found;
    Connection line(row.options);
    EXPECT_TRUE(line.connect() && line.session().logOn() != 0) << line.sim().output();
    if (::testing::Test::HasFailure()) {
        return found;
    }
    auto& session = line.session();
    const dravlin::ClockRecord now = session.readClock();
    line.received().clear();
    found.hit = run([&] { session.printDailyReport(now); });
    EXPECT_PRED2(isOneOf, found.hit.seen, row.seen);
    EXPECT_EQ(dravlin::processLastStatus(), 0) << "the report was refused";
    // Longer than the 3 s a reply byte may take, so the session has polled with ENQ.
    EXPECT_TRUE(std::any_of(
        line.received().begin(), line.received().end(),
        [](const std::string& t) { return t.size() == 1 && dravlin::isBusyByte(t[0]); }))
        << "the register never answered ENQ with a busy byte";
    std::array<std::string, 13> totals;
    const Outcome after = run([&] { session.readTotalizers(totals); });
    EXPECT_EQ(after.seen, "none");
    found.usableAfter = after.seen == "none" ? "yes: the next read works" : "NO";
    found.nothingLost = "yes: the report was printed and accepted";
    return found;
}

// A new port on a new register, as "Povezi" after the message does.
bool reconnects() {
    Connection fresh({});
    if (!fresh.connect()) {
        return false;
    }
    return fresh.session().logOn() != 0 && run([&] { fresh.session().readClock(); }).seen == "none";
}

Finding switchedOffScenario(const FaultRow& row) {
    Finding found;
    {
        Connection line(row.options);
        EXPECT_TRUE(line.connect()) << line.sim().output();
        if (::testing::Test::HasFailure()) {
            return found;
        }
        EXPECT_EQ(line.session().logOn(), 0) << "a switched-off register answered the log-on";
        found.hit = run([&] { line.session().readClock(); });
        EXPECT_PRED2(isOneOf, found.hit.seen, row.seen);
        EXPECT_FALSE(line.port().deviceLost());
    }
    const bool again = reconnects();
    EXPECT_TRUE(again);
    found.usableAfter = again ? "yes: program runs; a register switched on answers" : "NO";
    found.nothingLost = "yes: nothing was sent";
    return found;
}

Finding generatorScenario(const FaultRow& row) {
    Finding found;
    const int hangUpAfter = tableWanted()
                                ? std::atoi(envOr("DRAVLIN_FAULT_TABLE_HANGUP", "7500").c_str())
                                : kTestHangUpAfter;
    int written = 0;
    found.options = "--articles 0 --hangup-after " + std::to_string(hangUpAfter);
    {
        Connection line({"--articles", "0", "--hangup-after", std::to_string(hangUpAfter)});
        EXPECT_TRUE(line.connect() && line.session().logOn() != 0) << line.sim().output();
        if (::testing::Test::HasFailure()) {
            return found;
        }
        auto& session = line.session();
        const auto started = Clock::now();
        // As the screen's load test sends them: Artikal2 .. Artikal15000.
        for (int number = 2; number <= 15000; ++number) {
            dravlin::ArticleRecord article;
            article.name = "Artikal" + std::to_string(number);
            article.price = number * 100;
            article.taxRate = 3;
            article.unit = 2;
            found.hit = run([&] { session.writeArticle(article); });
            if (found.hit.seen != "none") {
                break;
            }
            EXPECT_TRUE(session.lastReplyUnderstood() && dravlin::processLastStatus() == 0)
                << article.name;
            ++written;
        }
        const double total = secondsSince(started);
        // Which of the two the user sees depends on whether the next request went out before
        // the far end closed: a failed write, or a read that found the device gone.
        EXPECT_PRED2(isOneOf, found.hit.seen, row.seen);
        EXPECT_TRUE(line.port().deviceLost());
        EXPECT_EQ(written, hangUpAfter);

        // Each article went out once, in order; the one that failed is the last request.
        int requests = 0;
        bool inOrder = true;
        for (const auto& text : line.sent()) {
            if (text.rfind("#r", 0) == 0) {
                inOrder = inOrder &&
                          text.rfind("#rArtikal" + std::to_string(2 + requests) + "\n", 0) == 0;
                ++requests;
            }
        }
        EXPECT_TRUE(inOrder);
        EXPECT_LE(requests, written + 1);

        line.sim().reap();
        const std::string& output = line.sim().readOutputUntil(" articles\n");
        const std::string kept = "hung up: " + std::to_string(hangUpAfter) + " replies, " +
                                 std::to_string(written) + " articles\n";
        EXPECT_NE(output.find(kept), std::string::npos) << output;
        found.nothingLost = std::string(output.find(kept) != std::string::npos ? "yes" : "NO") +
                            ": " + std::to_string(written) +
                            " told done = " + std::to_string(written) +
                            " in the register, each sent once (" +
                            std::to_string(total).substr(0, 5) + " s of load test)";
    }
    const bool again = reconnects();
    EXPECT_TRUE(again);
    found.usableAfter = again ? "yes: device lost; new port on a new register works" : "NO";
    return found;
}

class FaultTable : public ::testing::TestWithParam<FaultRow> {};

TEST_P(FaultTable, TheUserIsToldAndNothingDoneIsLost) {
    const FaultRow& row = GetParam();
    const auto roll = scratchFile(std::string("fault-table-") + row.name + ".txt");
    std::filesystem::remove(roll);
    Finding found;
    switch (row.scenario) {
    case Scenario::Receipt:
        found = receiptScenario(row, roll);
        break;
    case Scenario::Report:
        found = reportScenario(row);
        break;
    case Scenario::SwitchedOff:
        found = switchedOffScenario(row);
        break;
    case Scenario::Generator:
        found = generatorScenario(row);
        break;
    }
    std::filesystem::remove(roll);
    printRow(row, found);
}

// Receipt rows hit reply 5, the fourth sale line ("*t" is reply 1); every fault repeats only
// after the receipt is paid.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTable,
    ::testing::Values(
        FaultRow{"Checksum", {"--checksum-fault", "5"}, Scenario::Receipt, "CommError 17", true},
        FaultRow{"Drop", {"--drop", "5"}, Scenario::Receipt, "CommError 17", true},
        FaultRow{"Noise", {"--noise", "5"}, Scenario::Receipt, "none", true},
        FaultRow{"XonXoff", {"--xonxoff", "5"}, Scenario::Receipt, "none", true},
        FaultRow{"Cut", {"--cut", "5"}, Scenario::Receipt, "CommError 17", true},
        FaultRow{"LateTail", {"--late-tail", "5"}, Scenario::Receipt, "CommError 17", true},
        // A write whose reply is not understood raises nothing: the monitor shows "Exception".
        FaultRow{"BadEchoOnASale", {"--bad-echo", "5"}, Scenario::Receipt, "none", true},
        FaultRow{
            "BadEchoOnTheSubtotal", {"--bad-echo", "7"}, Scenario::Receipt, "CommError 16", true},
        FaultRow{"Endless", {"--endless", "5"}, Scenario::Receipt, "CommError 16", true},
        FaultRow{"LostRequest", {"--lose-request", "5"}, Scenario::Receipt, "CommError 10", false},
        FaultRow{"Busy", {"--busy-ms", "4500"}, Scenario::Report, "none", true},
        FaultRow{"Silent", {"--silent"}, Scenario::SwitchedOff, "CommError 10", false},
        FaultRow{"HangUpInTheLoadTest", {}, Scenario::Generator, "CommError 8|9", true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
