// The entries against a register whose replies break the echo rules: an answer nobody understood
// is never reported as done, whatever status an earlier exchange left behind.
#include "CallOutcome.h"
#include "Dravlin.h"
#include "SimTerminal.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace simtest;

namespace {

constexpr int kBrokenEchoOnSimPort = 5;
// "Greska u sinhronizaciji" among the link errors, negated as the library reports them.
constexpr int kSyncError = -16;

class DriverBrokenEchoOnSimTest : public ::testing::Test {
protected:
    void start(const std::string& badEchoEvery) {
        sim_ = std::make_unique<SimProcess>(std::vector<std::string>{"--bad-echo", badEchoEvery});
        ASSERT_FALSE(sim_->device().empty()) << sim_->output();
        ::setenv("DRAVLIN_COM5", sim_->device().c_str(), 1);
        ASSERT_NE(DravlinConnect(kBrokenEchoOnSimPort, 19200), 0) << DravlinGetLastErrorMsg();
    }
    void TearDown() override {
        DravlinDisconnect();
        sim_.reset();
        ::unsetenv("DRAVLIN_COM5");
    }

    std::unique_ptr<SimProcess> sim_;
};

const std::pair<int, int> kSyncFailure{DRAVLIN_FAILED, kSyncError};

} // namespace

// Every reply is spoilt, so the last status stays the 0 of the new session: an entry that took
// its verdict from it would say done.
TEST_F(DriverBrokenEchoOnSimTest, EveryEntryThatNeedsTheAnswerFailsAsASyncError) {
    start("1");
    const std::string logoRow(DRAVLIN_LOGO_ROW_CHARS, '0');
    const std::string path = scratchFile("driver-broken-echo.txt").string();
    char line[7][DRAVLIN_ADVERT_LINE_SIZE];
    unsigned char flag[7];
    unsigned char on = 0;
    int rates[DRAVLIN_VAT_RATES] = {2000, 1000};
    const struct {
        const char* entry;
        std::function<int()> call;
    } entries[] = {
        {"DravlinSendPLU", [] { return DravlinSendPLU("Kafa", 25000, 1, 0); }},
        {"DravlinSavePLU", [&] { return DravlinSavePLU(path.c_str()); }},
        {"DravlinErasePLU", [] { return DravlinErasePLU("Kafa"); }},
        {"DravlinEraseAllPLU", [] { return DravlinEraseAllPLU(); }},
        {"DravlinAdvertSet",
         [] { return DravlinAdvertSet("a", "", "", "", "", "", "", 0, 0, 0, 0, 0, 0, 0); }},
        {"DravlinAdvertRead",
         [&] {
             return DravlinAdvertRead(line[0], line[1], line[2], line[3], line[4], line[5], line[6],
                                      &flag[0], &flag[1], &flag[2], &flag[3], &flag[4], &flag[5],
                                      &flag[6]);
         }},
        {"DravlinIsAdvertOn", [&] { return DravlinIsAdvertOn(&on); }},
        {"DravlinIsGraphOn", [&] { return DravlinIsGraphOn(&on); }},
        {"DravlinAdvertOn", [] { return DravlinAdvertOn(1); }},
        {"DravlinGraphicsOn", [] { return DravlinGraphicsOn(1); }},
        {"DravlinSetGraphics", [&] { return DravlinSetGraphics(0, logoRow.c_str()); }},
        {"DravlinGraphicsConfirm", [] { return DravlinGraphicsConfirm(1); }},
        {"DravlinGetVAT", [&] { return DravlinGetVAT(rates); }},
        {"DravlinSetVAT", [&] { return DravlinSetVAT(rates); }},
        {"DravlinInfoPrint", [] { return DravlinInfoPrint("Dobar dan", 0); }},
        {"DravlinInfoEnd", [] { return DravlinInfoEnd(); }},
    };
    for (const auto& e : entries) {
        EXPECT_EQ(outcome(e.call()), kSyncFailure) << e.entry;
    }
    // The receipt entries ask the register what became of them; it cannot tell either.
    const std::pair<int, int> unknown{DRAVLIN_FAILED, DRAVLIN_ERROR_OUTCOME_UNKNOWN};
    EXPECT_EQ(outcome(DravlinSellPLU("Hleb", 5990, 1000, 1, 0)), unknown);
    EXPECT_EQ(outcome(DravlinStornoPLU("Hleb", 5990, 1000)), unknown);
    EXPECT_EQ(outcome(DravlinPay(10000, 0, 0)), unknown);
    // The subtotal's failure is the total 0.
    EXPECT_EQ(outcome(DravlinSubtotal()), std::make_pair(0, kSyncError));
}

// Every second reply spoilt, while the status 0 of an answered read is the last one. A sale at
// price 0, which the register refuses, comes back spoilt: its line would not move the subtotal
// either way, so it stays unknown, never done. A sale at rate 10 (refused 54) comes back spoilt
// too; the subtotal, read twice alike, shows it not made.
TEST_F(DriverBrokenEchoOnSimTest, ARefusedSaleWithASpoiltReplyIsNoSale) {
    start("2");
    EXPECT_EQ(outcome(DravlinSellPLU("Hleb", 0, 1000, 1, 0)),
              std::make_pair(DRAVLIN_FAILED, DRAVLIN_ERROR_OUTCOME_UNKNOWN));
    EXPECT_EQ(outcome(DravlinSellPLU("Hleb", 100, 1000, 10, 0)), kSyncFailure);
    EXPECT_EQ(DravlinGetStatus(), 0);
}
