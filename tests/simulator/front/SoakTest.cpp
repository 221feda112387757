// A long run of receipts through the tester's engine against the in-process register with random
// line faults: every failure must be one of the link's named errors, and the register's totals
// must be what the engine was told it sold, plus the payments the register did whose reply the
// line spoilt. CI runs it short; DRAVLIN_SOAK_EXCHANGES (default 2000) and DRAVLIN_SOAK_SEED
// (default 1) make it the full soak.
#include "EcrSession.h"
#include "Errors.h"
#include "FakeClock.h"
#include "SimTestSupport.h"
#include "SimulatedLink.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/resource.h>

using dravlin::sim::FaultKind;

namespace {

long long envNumber(const char* name, long long fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::atoll(value) : fallback;
}

// The faults after which the register may have done a request whose reply the tester never
// understood. Noise and XON/XOFF leave the reply readable; a lost request is never done; a power
// cycle comes after the reply.
bool spoilsTheReply(const dravlin::sim::FaultPlan& plan, std::size_t replyNumber) {
    for (std::size_t k = 0; k < dravlin::sim::kFaultKindCount; ++k) {
        const auto kind = static_cast<FaultKind>(k);
        if (dravlin::sim::FaultPlan::spoilsReply(kind) && plan.strikes(kind, replyNumber)) {
            return true;
        }
    }
    return false;
}

std::string moneyText(std::int64_t hundredths) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(hundredths / 100),
                  static_cast<long long>(hundredths % 100));
    return text;
}

class Soak {
public:
    Soak() {
        link_.open();
        link_.faults().faultRatePercent = 1;
        link_.faults().seed = static_cast<int>(envNumber("DRAVLIN_SOAK_SEED", 1));
        startSession();
    }

    void run(std::size_t exchanges) {
        for (int receipt = 0; link_.line().requestsHeard() < exchanges; ++receipt) {
            sellOneReceipt(receipt);
            if (receipt % 50 == 0) {
                checkTotalsRead();
            }
        }
    }

    void report(double seconds) {
        const auto& plan = link_.line().faults();
        std::map<std::string, int> faults;
        for (std::size_t n = 1; n <= link_.line().repliesSent(); ++n) {
            for (std::size_t k = 0; k < dravlin::sim::kFaultKindCount; ++k) {
                const auto kind = static_cast<FaultKind>(k);
                if (kind != FaultKind::LoseRequest && plan.strikes(kind, n)) {
                    ++faults[dravlin::sim::faultName(kind)];
                }
            }
        }
        for (std::size_t n = 1; n <= link_.line().requestsHeard(); ++n) {
            faults["lose-request"] += plan.losesRequest(n) ? 1 : 0;
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("soak: %zu exchanges (requests), %zu replies, seed %d, %.1f s, peak RSS %ld "
                    "KiB\n",
                    link_.line().requestsHeard(), link_.line().repliesSent(), plan.seed, seconds,
                    usage.ru_maxrss);
        std::printf("faults:");
        for (const auto& [name, count] : faults) {
            std::printf(" %s %d", name.c_str(), count);
        }
        std::printf("\nfailures:");
        for (const auto& [what, count] : failures_) {
            std::printf(" [%s] %d", what.c_str(), count);
        }
        std::printf("\nreceipts: %d paid and told so, %d paid with the reply spoilt, %d not "
                    "paid; refusals %d; new sessions %d; totals reads checked %d\n",
                    paidTold_, paidReplyLost_, notPaid_, refusals_, newSessions_ - 1, totalsReads_);
        std::printf("totals: register %s = told %s + reply spoilt %s\n",
                    moneyText(registerTotal()).c_str(), moneyText(toldTotal_).c_str(),
                    moneyText(replyLostTotal_).c_str());
        std::fflush(stdout);
    }

    void checkOutcome() {
        static const std::set<std::string> kNamed = {"CommError 10", "CommError 16", "CommError 17",
                                                     "ECRStringError 1"};
        for (const auto& [what, count] : failures_) {
            EXPECT_TRUE(kNamed.contains(what)) << what << " x" << count;
        }
        EXPECT_EQ(registerTotal(), toldTotal_ + replyLostTotal_);
        EXPECT_GT(paidTold_, 0);
        // A run whose every totals read failed compared nothing with the register.
        EXPECT_GT(totalsReads_, 0) << "no totals read came through";
    }

private:
    std::int64_t registerTotal() { return link_.model().totalizers().nonFiscalTotal; }

    // What the tester's general error path would show instead of the step's end; true when the
    // step ran through.
    bool attempt(const std::function<void()>& step) {
        try {
            step();
            return true;
        } catch (const dravlin::CommError& e) {
            ++failures_["CommError " + std::to_string(e.code)];
        } catch (const dravlin::ECRStringError& e) {
            ++failures_["ECRStringError " + std::to_string(e.code)];
        }
        return false;
    }

    // A new session on the same link, as a reconnect gives.
    void startSession() {
        session_ = std::make_unique<dravlin::EcrSession>(&link_, clock_);
        session_->setReceiptDefaults("1", "Pera");
        ++newSessions_;
    }

    void sellOneReceipt(int receipt) {
        auto& ecr = *session_;
        attempt([&] { ecr.readClock(); });
        const int lines = 1 + receipt % 3;
        for (int i = 0; i < lines; ++i) {
            const std::int32_t price = 100 + (receipt * 7 + i * 13) % 9900;
            if (attempt(
                    [&] { ecr.sellLine("Artikal" + std::to_string(i), price, 1000, 1 + i, 0); })) {
                refusals_ += dravlin::processLastStatus() != 0 ? 1 : 0;
            }
        }
        std::int32_t subtotal = -1;
        if (attempt([&] { subtotal = ecr.subtotal(); }) && dravlin::processLastStatus() == 0) {
            pay(subtotal);
        } else {
            ++notPaid_;
        }
        closeWhatIsLeft();
    }

    void pay(std::int32_t subtotal) {
        auto& ecr = *session_;
        const std::int64_t before = registerTotal();
        const auto* receipt = link_.model().openReceipt();
        const std::int64_t receiptTotal = receipt != nullptr ? receipt->total() : 0;
        bool told = false;
        attempt([&] { told = ecr.payReceipt(subtotal, 0, 0); });
        // What the register booked is its receipt's total: the subtotal read, which the cash
        // paid comes from, may carry a bit error the checksum cannot see.
        const std::int64_t done = registerTotal() - before;
        if (told) {
            EXPECT_EQ(done, receiptTotal) << "a payment reported done that the register did not do";
            ++paidTold_;
            toldTotal_ += done;
        } else if (done == 0) {
            ++notPaid_;
        } else {
            EXPECT_TRUE(spoilsTheReply(link_.faults(), link_.line().repliesSent()))
                << "a payment done and answered cleanly was reported failed";
            ++paidReplyLost_;
            replyLostTotal_ += done;
        }
    }

    // A receipt the session still holds open is cancelled; when the register has none open (its
    // payment or cancel was done but the reply spoilt), the session cannot know, so a new one
    // takes over.
    void closeWhatIsLeft() {
        for (int tries = 0; tries < 3 && session_->receiptOpen(); ++tries) {
            if (attempt([&] { session_->cancelReceipt(); }) &&
                dravlin::processLastStatus() == kNoReceiptOpen) {
                startSession();
                return;
            }
        }
        if (session_->receiptOpen()) {
            startSession();
        }
    }

    // A totals read that comes through must show what the register holds.
    void checkTotalsRead() {
        std::array<std::string, 13> totals;
        if (attempt([&] { session_->readTotalizers(totals); })) {
            EXPECT_EQ(totals[11], moneyText(registerTotal()));
            ++totalsReads_;
        }
    }

    static constexpr int kNoReceiptOpen = 58;

    FakeClock clock_;
    dravlin::sim::SimulatedLink link_{clock_, [] {
                                          dravlin::sim::RegisterSettings settings;
                                          settings.hostTime = [] { return simtest::kHostStart; };
                                          return settings;
                                      }()};
    std::unique_ptr<dravlin::EcrSession> session_;
    std::map<std::string, int> failures_;
    std::int64_t toldTotal_ = 0;
    std::int64_t replyLostTotal_ = 0;
    int paidTold_ = 0;
    int paidReplyLost_ = 0;
    int notPaid_ = 0;
    int refusals_ = 0;
    int newSessions_ = 0;
    int totalsReads_ = 0;
};

TEST(SoakTest, EveryFailureIsNamedAndTheRegisterHoldsWhatTheEngineWasTold) {
    const auto exchanges = static_cast<std::size_t>(envNumber("DRAVLIN_SOAK_EXCHANGES", 2000));
    Soak soak;
    const auto started = std::chrono::steady_clock::now();
    soak.run(exchanges);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    soak.report(seconds);
    soak.checkOutcome();
}

} // namespace
