// Sales, voids and payments through the library while dravlin-sim does what an adversary on the
// line would: a reply of one to three bytes, a receipt closed behind the library (a raw cancel, a
// power cycle of the register), a raw sale line, a line of amount 0.00, a bit error the checksum
// cannot see. Each case is one of the ways the guarantee used to break, fault placed on the reply
// it spoils; the roll shows what the register did, and the library's report must agree with it or
// say unknown. Then the randomized run: a seeded point of sale under every fault kind at once.
#include "Dravlin.h"
#include "RollLines.h"
#include "RollOracleRun.h"
#include "SimTerminal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace simtest;

namespace {

constexpr int kExactlyOnceOnSimPort = 11;

int countStarting(const std::vector<std::string>& lines, const std::string& start) {
    int count = 0;
    for (const auto& line : lines) {
        count += line.starts_with(start) ? 1 : 0;
    }
    return count;
}

class DriverExactlyOnceOnSimTest : public ::testing::Test {
protected:
    void TearDown() override {
        DravlinDisconnect();
        sim_.reset();
        ::unsetenv("DRAVLIN_COM11");
        std::filesystem::remove(roll_);
    }

    // Replies are counted from 1 on the emulator: on a new connection the first sale reads the
    // subtotal (1), opens the receipt (2) and sells (3).
    void start(std::vector<std::string> options) {
        std::filesystem::remove(roll_);
        options.insert(options.end(), {"--roll", roll_.string(), "--articles", "0"});
        sim_ = std::make_unique<SimProcess>(options);
        ASSERT_FALSE(sim_->device().empty()) << sim_->output();
        ::setenv("DRAVLIN_COM11", sim_->device().c_str(), 1);
        ASSERT_NE(DravlinConnect(kExactlyOnceOnSimPort, 19200), 0) << DravlinGetLastErrorMsg();
    }

    std::vector<std::string> roll() const { return readLines(roll_); }

    static std::string raw(const std::string& request) {
        char answer[512];
        EXPECT_EQ(DravlinSendCommand(request.c_str(), answer, sizeof answer), DRAVLIN_DONE)
            << request << ": " << DravlinGetLastErrorMsg();
        return answer;
    }

    const std::filesystem::path roll_ = scratchFile("driver-exactly-once-roll.txt");
    std::unique_ptr<SimProcess> sim_;
};

// What a call reported: its result and last error.
struct Report {
    int result;
    int error;
};
Report reportOf(int result) {
    return {result, DravlinGetLastErrorID()};
}

// The sale's reply (the third) comes as 1 to 3 bytes: the register sold, and asked, shows it.
TEST_F(DriverExactlyOnceOnSimTest, ASaleWhoseReplyCameAsOneToThreeBytesIsSettledAsDone) {
    const struct {
        const char* name;
        std::vector<std::string> options;
    } cases[] = {
        {"one byte", {"--one-byte", "3", "--seed", "5"}},
        {"last 2 bytes", {"--tail-only", "3", "--tail-bytes", "2"}},
        {"last 3 bytes", {"--tail-only", "3", "--tail-bytes", "3"}},
        {"1-byte payload", {"--short-frame", "3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.options);
        const Report sale = reportOf(DravlinSellPLU("Hleb", 4550, 1000, 1, 0));
        EXPECT_EQ(sale.result, DRAVLIN_DONE) << sale.error;
        EXPECT_EQ(countStarting(roll(), "Hleb "), 1);
        TearDown();
    }
}

// The receipt is closed behind the library, then the payment is refused 58 with its reply
// spoilt: the receipt is closed after it either way, but nothing was paid.
TEST_F(DriverExactlyOnceOnSimTest, APaymentOnAReceiptClosedBehindTheLibraryIsNotDone) {
    const struct {
        const char* name;
        std::vector<std::string> options;
        bool rawCancel;
    } cases[] = {
        // sale 1-3, "*x" 4, subtotal read 5, payment 6
        {"raw cancel", {"--checksum-fault", "6"}, true},
        // sale 1-3, the register restarts after 3; totalizer read 4, payment 5
        {"power cycle", {"--power-cycle", "3", "--checksum-fault", "5"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.options);
        ASSERT_EQ(DravlinSellPLU("Hleb", 4550, 1000, 1, 0), DRAVLIN_DONE);
        if (c.rawCancel) {
            raw("*x");
        }
        const Report paid = reportOf(DravlinPay(5000, 0, 0));
        EXPECT_EQ(paid.result, DRAVLIN_FAILED);
        EXPECT_EQ(paid.error, -17) << "not made: the register was asked";
        const auto lines = roll();
        EXPECT_EQ(countStarting(lines, "UKUPNO"), 0);
        EXPECT_EQ(countStarting(lines, "PONISTEN RACUN"), 1);
        TearDown();
    }
}

// A raw sale line moved the register's total past the library's track; a refused sale (rate 10,
// 54) with its reply spoilt must not pass for done because the old track plus the line happens to
// match the new total.
TEST_F(DriverExactlyOnceOnSimTest, ARefusedSaleAfterARawSaleLineIsNotDone) {
    // sale 1-3, raw line 4, subtotal read 5, the refused sale 6
    start({"--checksum-fault", "6"});
    ASSERT_EQ(DravlinSellPLU("Hleb", 100, 1000, 1, 0), DRAVLIN_DONE);
    raw("*lMleko\n100\t1000\t1\x1f"
        "0\x1f");
    const Report sale = reportOf(DravlinSellPLU("Kafa", 100, 1000, 10, 0));
    EXPECT_EQ(sale.result, DRAVLIN_FAILED);
    EXPECT_EQ(sale.error, -17);
    EXPECT_EQ(countStarting(roll(), "Kafa "), 0);
    EXPECT_EQ(DravlinSubtotal(), 200);
}

// A void of 0.01 x 0.001 is 0.00: made or not, the subtotal stays, so it cannot say "not made".
TEST_F(DriverExactlyOnceOnSimTest, AVoidOfAmountZeroWithItsReplySpoiltIsUnknown) {
    // sale 1-3, the void 4
    start({"--checksum-fault", "4"});
    ASSERT_EQ(DravlinSellPLU("Zvaka", 1, 1000, 1, 0), DRAVLIN_DONE);
    const Report voided = reportOf(DravlinStornoPLU("Zvaka", 1, 1));
    EXPECT_EQ(voided.result, DRAVLIN_FAILED);
    EXPECT_EQ(voided.error, DRAVLIN_ERROR_OUTCOME_UNKNOWN);
    EXPECT_EQ(countStarting(roll(), "STORNO Zvaka "), 1) << "the register made it";
}

// The first subtotal read of the settling comes with a double bit error that turns 1.11 into
// 1.00, the total before the line: one read alone would call the sale not made.
TEST_F(DriverExactlyOnceOnSimTest, ASettlingReadWithAnUnseenBitErrorDecidesNothingAlone) {
    // sale 1-3 (1.00), the sale of 0.11 4, its first settling read 5
    start({"--checksum-fault", "4", "--double-bit", "5"});
    ASSERT_EQ(DravlinSellPLU("Hleb", 100, 1000, 1, 0), DRAVLIN_DONE);
    const Report sale = reportOf(DravlinSellPLU("Kifla", 11, 1000, 1, 0));
    EXPECT_EQ(sale.result, DRAVLIN_DONE) << sale.error;
    EXPECT_EQ(countStarting(roll(), "Kifla "), 1);
}

// After a raw cancel or a restart of the register the library reads the receipt again instead of
// selling into one that is gone: the status poll says what the register has, and the sales go on
// on a new receipt.
TEST_F(DriverExactlyOnceOnSimTest, AfterAReceiptWentBehindTheLibraryTheNextCallsReadTheRegister) {
    // The power cycle comes after reply 8, when the sale (1-3) and five subtotal reads are
    // answered, so that the next one (16) falls after the payment.
    const struct {
        const char* name;
        std::vector<std::string> options;
        bool rawCancel;
    } cases[] = {
        {"raw cancel", {}, true},
        {"power cycle", {"--power-cycle", "8"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.options);
        ASSERT_EQ(DravlinSellPLU("Hleb", 4550, 1000, 1, 0), DRAVLIN_DONE);
        if (c.rawCancel) {
            raw("*x");
        } else {
            for (int read = 0; read < 5; ++read) {
                EXPECT_EQ(DravlinSubtotal(), 4550);
            }
        }
        EXPECT_EQ(DravlinGetOpStatus(), DRAVLIN_OPSTATUS_READY) << DravlinGetLastErrorMsg();
        const Report sale = reportOf(DravlinSellPLU("Mleko", 1200, 1000, 1, 0));
        EXPECT_EQ(sale.result, DRAVLIN_DONE) << sale.error;
        EXPECT_EQ(DravlinGetOpStatus(), DRAVLIN_OPSTATUS_RECEIPT_OPEN);
        EXPECT_EQ(DravlinPay(1200, 0, 0), DRAVLIN_DONE) << DravlinGetLastErrorMsg();
        EXPECT_EQ(countStarting(roll(), "UKUPNO"), 1);
        TearDown();
    }
}

// Without the status poll, one sale meets the refusal 58 of the gone receipt and says so; the one
// after it opens a new receipt.
TEST_F(DriverExactlyOnceOnSimTest, ARefusal58MakesTheNextSaleReadTheRegister) {
    // sale 1-3, two subtotal reads 4-5, then the power cycle; the next one (10) after all sales
    start({"--power-cycle", "5"});
    ASSERT_EQ(DravlinSellPLU("Hleb", 4550, 1000, 1, 0), DRAVLIN_DONE);
    EXPECT_EQ(DravlinSubtotal(), 4550);
    EXPECT_EQ(DravlinSubtotal(), 4550);
    const Report refused = reportOf(DravlinSellPLU("Mleko", 1200, 1000, 1, 0));
    EXPECT_EQ(refused.result, DRAVLIN_FAILED);
    EXPECT_EQ(refused.error, 58);
    EXPECT_EQ(DravlinSellPLU("Mleko", 1200, 1000, 1, 0), DRAVLIN_DONE) << DravlinGetLastErrorMsg();
    EXPECT_EQ(DravlinSubtotal(), 1200);
}

// The register hangs up after the sale (reply 3), as an unplugged adapter: the next sale cannot
// put a byte on the line, so it was not made, and says why instead of "check the receipt".
TEST_F(DriverExactlyOnceOnSimTest, ASaleThatNeverLeftReportsItsLinkError) {
    start({"--hangup-after", "3"});
    ASSERT_EQ(DravlinSellPLU("Hleb", 4550, 1000, 1, 0), DRAVLIN_DONE);
    sim_->reap();
    const Report sale = reportOf(DravlinSellPLU("Mleko", 1200, 1000, 1, 0));
    EXPECT_EQ(sale.result, DRAVLIN_FAILED);
    EXPECT_TRUE(sale.error == -8 || sale.error == -9) << sale.error;
    const Report paid = reportOf(DravlinPay(5000, 0, 0));
    EXPECT_TRUE(paid.error == -8 || paid.error == -9) << paid.error;
}

int envNumber(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

// The randomized point of sale at a 5 % fault rate over every fault kind: no call reported done
// that the roll does not show, none reported failed that it shows. A failure names its seed and
// call; DRAVLIN_ORACLE_SEED and DRAVLIN_ORACLE_CALLS repeat or lengthen it (the long run is
// bench/exactly_once_soak).
TEST(DriverRandomOnSimTest, WhatEachCallReportsIsWhatTheRollShows) {
    const int seed = envNumber("DRAVLIN_ORACLE_SEED", 3);
    const int calls = envNumber("DRAVLIN_ORACLE_CALLS", 300);
    RollOracleRun run(12, seed,
                      {"--fault-rate", "5", "--seed", std::to_string(seed), "--tail-bytes", "0"},
                      scratchFile("driver-oracle-roll.txt"));
    std::string error;
    ASSERT_TRUE(run.run(calls, error)) << error;
    const OracleTally& t = run.tally();
    std::printf("seed %d: %d checked calls (%d others): done %d, refused %d, not made %d, "
                "unknown %d (%.1f %%)\n",
                seed, t.calls, t.otherCalls, t.done, t.refused, t.notMade, t.unknown,
                t.calls > 0 ? 100.0 * t.unknown / t.calls : 0.0);
    for (const auto& violation : t.violations) {
        ADD_FAILURE() << violation;
    }
    EXPECT_EQ(t.falseSuccesses, 0);
    EXPECT_EQ(t.falseFailures, 0);
    EXPECT_GT(t.done, t.calls / 2) << "the run sold too little to show anything";
}

} // namespace
