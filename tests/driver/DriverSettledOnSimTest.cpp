// Sales, voids and payments through the library while dravlin-sim spoils replies: what each call
// reported is what the paper roll shows. A call reported done was printed, a call reported failed
// was not, and a call the register could not settle says so with its own code.
#include "Dravlin.h"
#include "RollLines.h"
#include "SimTerminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace simtest;

namespace {

constexpr int kSettledOnSimPort = 8;

struct FaultCase {
    const char* name;
    std::vector<std::string> options;
    int receipts;
    // Every reply fault here leaves the register able to tell: no call may stay unknown but a
    // line of amount 0.00, which the subtotal cannot prove either way.
    bool settlesAll;
};

void PrintTo(const FaultCase& fault, std::ostream* out) {
    *out << fault.name;
}

// What the calls of one run reported, against the roll.
struct Tally {
    int reportedDone = 0;
    int printed = 0;
    int doneReportedFailed = 0;
    int reportedDoneNotPrinted = 0;
    int unknown = 0;
    int unknownProvable = 0; // unknown, though the line had an amount or was a payment
};

std::ostream& operator<<(std::ostream& out, const Tally& t) {
    return out << "reported done " << t.reportedDone << ", printed " << t.printed
               << ", done but reported failed " << t.doneReportedFailed
               << ", reported done not printed " << t.reportedDoneNotPrinted << ", unknown "
               << t.unknown;
}

enum class Reported { Done, Failed, Unknown };

Reported reported(int result) {
    if (result == DRAVLIN_DONE) {
        return Reported::Done;
    }
    return DravlinGetLastErrorID() == DRAVLIN_ERROR_OUTCOME_UNKNOWN ? Reported::Unknown
                                                                    : Reported::Failed;
}

// One call and how the roll should show it: a line starting with `mark` (a sale or void), or
// one more "UKUPNO" (a payment).
struct Call {
    std::string mark;
    Reported said;
    bool provable;
};

class DriverSettledOnSimTest : public ::testing::TestWithParam<FaultCase> {
protected:
    void TearDown() override {
        DravlinDisconnect();
        sim_.reset();
        ::unsetenv("DRAVLIN_COM8");
        std::filesystem::remove(roll_);
    }

    void start(std::vector<std::string> options) {
        std::filesystem::remove(roll_);
        options.insert(options.end(), {"--roll", roll_.string()});
        sim_ = std::make_unique<SimProcess>(options);
        ASSERT_FALSE(sim_->device().empty()) << sim_->output();
        ::setenv("DRAVLIN_COM8", sim_->device().c_str(), 1);
        ASSERT_NE(DravlinConnect(kSettledOnSimPort, 19200), 0) << DravlinGetLastErrorMsg();
    }

    void sell(const std::string& name, int price) {
        calls_.push_back(
            {name + " ", reported(DravlinSellPLU(name.c_str(), price, 1000, 1, 0)), price != 0});
    }
    void voidLine(const std::string& name, int price) {
        calls_.push_back({"STORNO " + name + " ",
                          reported(DravlinStornoPLU(name.c_str(), price, 1000)), price != 0});
    }
    void pay() {
        const Reported said = reported(DravlinPay(100000, 0, 0));
        payments_.push_back(said);
        // Certainly not paid: the receipt is still open and paying again is safe.
        if (said == Reported::Failed && DravlinGetLastErrorID() < 0) {
            payments_.push_back(reported(DravlinPay(100000, 0, 0)));
        }
    }

    // Receipts of six sales (every fourth at price 0, which the register refuses), a void of the
    // first sale, a void of the refused one and of a line never sold, then the payment.
    void ringUp(int receipts) {
        for (int receipt = 0; receipt < receipts; ++receipt) {
            for (int line = 0; line < 6; ++line) {
                const int number = receipt * 6 + line;
                sell(nameOf(number), number % 4 == 3 ? 0 : 100 + number);
            }
            voidLine(nameOf(receipt * 6), 100 + receipt * 6);
            voidLine(nameOf(receipt * 6 + 3), 0);
            voidLine("Nema" + std::to_string(receipt), 150);
            pay();
        }
    }

    static std::string nameOf(int number) {
        char name[16];
        std::snprintf(name, sizeof name, "Art%03d", number);
        return name;
    }

    // The roll once the register has stopped, so that all of it is written.
    Tally tally() {
        sim_->stop();
        const auto roll = readLines(roll_);
        Tally t;
        auto count = [&t](bool printed, Reported said, bool provable) {
            t.printed += printed;
            t.reportedDone += said == Reported::Done;
            t.unknown += said == Reported::Unknown;
            t.unknownProvable += provable && said == Reported::Unknown;
            t.doneReportedFailed += printed && said == Reported::Failed;
            t.reportedDoneNotPrinted += !printed && said == Reported::Done;
        };
        for (const Call& call : calls_) {
            count(hasLine(roll, call.mark, ""), call.said, call.provable);
        }
        int totals = 0;
        for (const auto& line : roll) {
            totals += line.starts_with("UKUPNO");
        }
        int paidSaid = 0;
        int unknownPayments = 0;
        for (Reported said : payments_) {
            paidSaid += said == Reported::Done;
            unknownPayments += said == Reported::Unknown;
        }
        // Payments have no name on the roll: the count of totals must lie between those reported
        // done and those not reported failed.
        EXPECT_GE(totals, paidSaid);
        EXPECT_LE(totals, paidSaid + unknownPayments);
        t.reportedDone += paidSaid;
        t.printed += totals;
        t.unknown += unknownPayments;
        t.unknownProvable += unknownPayments;
        return t;
    }

    const std::filesystem::path roll_ = scratchFile("driver-settled-roll.txt");
    std::unique_ptr<SimProcess> sim_;
    std::vector<Call> calls_;
    std::vector<Reported> payments_;
};

TEST_P(DriverSettledOnSimTest, EachCallReportsWhatTheRollShows) {
    const FaultCase& fault = GetParam();
    start(fault.options);
    ringUp(fault.receipts);
    const Tally t = tally();
    std::printf("%-24s %s\n", fault.name, ::testing::PrintToString(t).c_str());
    EXPECT_EQ(t.doneReportedFailed, 0) << t;
    EXPECT_EQ(t.reportedDoneNotPrinted, 0) << t;
    if (fault.settlesAll) {
        EXPECT_EQ(t.unknownProvable, 0) << t;
    }
    // Something was sold and something refused, or the run shows nothing.
    EXPECT_GT(t.printed, 0) << t;
    EXPECT_LT(t.printed, static_cast<int>(calls_.size() + payments_.size())) << t;
}

// Every third reply spoilt, so that the asking after one is answered: four receipts of 24 sales.
// A cut or late reply costs the reply wait (3 s) twice, so those hit every fifth of two receipts.
INSTANTIATE_TEST_SUITE_P(EveryThirdReply, DriverSettledOnSimTest,
                         ::testing::Values(FaultCase{"clean", {}, 4, true},
                                           FaultCase{
                                               "checksum", {"--checksum-fault", "3"}, 4, true},
                                           FaultCase{"drop", {"--drop", "3"}, 4, true},
                                           FaultCase{"lateTail", {"--late-tail", "5"}, 2, true},
                                           FaultCase{"endless", {"--endless", "3"}, 4, true},
                                           FaultCase{"cut", {"--cut", "5"}, 2, true},
                                           FaultCase{"brokenEcho", {"--bad-echo", "3"}, 4, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Random faults of every kind, lost requests among them; the asking itself may be spoilt, so an
// unknown is allowed, a wrong answer never.
INSTANTIATE_TEST_SUITE_P(
    RandomFaults, DriverSettledOnSimTest,
    ::testing::Values(FaultCase{"seed1", {"--fault-rate", "5", "--seed", "1"}, 12, false},
                      FaultCase{"seed2", {"--fault-rate", "5", "--seed", "2"}, 12, false},
                      FaultCase{"seed3", {"--fault-rate", "5", "--seed", "3"}, 12, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
