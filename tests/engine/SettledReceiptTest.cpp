// The settling rules of a sale, void or payment, one table on the scripted link: a clean reply is
// taken as it is; a spoilt one is settled by asking the register, as done, not done or unknown;
// "not done" (and "done") needs two agreeing answers; a line of amount 0 is never proven by the
// subtotal; and the receipt the session tracks is trusted only across commands it sent and
// understood, so after anything else the register is read again first.
#include "SettledReceipt.h"
#include "ScriptedRegister.h"

#include "RegisterReplies.h"
#include "Text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using dravlin::EcrSession;
using dravlin::SettledReceipt;
using dravlin::Settlement;
using testkit::accepted;
using testkit::refused;

namespace {

constexpr int kNoReceipt = 58;

std::string moneyText(std::int64_t hundredths) {
    const std::string cents = std::to_string(100 + hundredths % 100).substr(1);
    return std::to_string(hundredths / 100) + "." + cents;
}

// The register's receipt and turnover, as the commands it takes move them.
struct Till {
    bool open = false;
    std::int64_t total = 0;
    std::int64_t turnover = 0;

    std::string take(const std::string& request) {
        const std::string code = request.substr(0, 2);
        if (code == "*t") {
            open = true;
            total = 0;
        } else if (code == "*l" || code == "*s") {
            if (!open) {
                return refused(request, kNoReceipt);
            }
            std::string fields = request.substr(request.find('\n') + 1);
            const std::int32_t price = dravlin::readNumber(fields.substr(0, fields.find('\t')));
            fields.erase(0, fields.find('\t') + 1);
            const std::int32_t quantity = dravlin::readNumber(fields.substr(0, fields.find('\t')));
            const std::int64_t amount = EcrSession::lineAmount(price, quantity);
            total += code == "*l" ? amount : -amount;
        } else if (code == "*u") {
            return open ? accepted(request, dravlin::numberText(total))
                        : refused(request, kNoReceipt);
        } else if (code == "*e") {
            if (!open) {
                return refused(request, kNoReceipt);
            }
            turnover += total;
            open = false;
            total = 0;
        } else if (code == "$t") {
            std::string totals;
            for (std::size_t i = 0; i < 13; ++i) {
                totals += (i == EcrSession::kFiscalTotal ? moneyText(turnover) : "0.00") + "\t";
            }
            return accepted(request, totals);
        }
        return accepted(request);
    }
};

// How the register answers one request.
struct Reply {
    enum Kind {
        Clean,       // does it and says so
        MadeSpoilt,  // does it; the reply is not the command's
        MadeGarbled, // does it; the reply's checksum digits are wrong
        LostSpoilt,  // never got it; what came back is not its reply
        Cancelled,   // a payment: the receipt is cancelled instead (a power loss); reply spoilt
        WrongTotal,  // a subtotal read with a digit changed that the checksum cannot see
        Refused,     // refuses it with a status
    } kind = Clean;
    std::int64_t value = 0; // the total of WrongTotal, the status of Refused
};

const Reply kClean{Reply::Clean};
const Reply kMadeSpoilt{Reply::MadeSpoilt};
const Reply kLostSpoilt{Reply::LostSpoilt};
const Reply kReadSpoilt{Reply::LostSpoilt};

// A session on the scripted link in front of the till; requests of a code are answered by the
// replies queued for it, then cleanly.
struct Bench {
    Bench() {
        reg.answer = [this](const std::string& request) { return answer(request); };
    }

    void on(const std::string& code, std::vector<Reply> replies) {
        for (const Reply& reply : replies) {
            queued[code].push_back(reply);
        }
    }

    EcrSession& session() { return relogged ? *relogged : reg.session; }
    // A log-on: a new session on the same link, knowing nothing yet.
    void logOnAgain() { relogged = std::make_unique<EcrSession>(&reg.link, reg.clock); }

    Settlement sell(std::int32_t price, std::int32_t quantity = 1000) {
        return SettledReceipt(session()).sell("Hleb", price, quantity, 1, 0);
    }
    Settlement voidLine(std::int32_t price) {
        return SettledReceipt(session()).voidLine("Hleb", price, 1000);
    }
    Settlement pay() { return SettledReceipt(session()).pay(100000, 0, 0); }

    // The two-letter codes of the requests from `from` on.
    std::vector<std::string> codesFrom(std::size_t from) const {
        std::vector<std::string> codes;
        for (std::size_t i = from; i < reg.requests.size(); ++i) {
            codes.push_back(reg.requests[i].substr(0, 2));
        }
        return codes;
    }

    ScriptedRegister reg;
    Till till;
    std::unique_ptr<EcrSession> relogged;
    std::map<std::string, std::deque<Reply>> queued;

private:
    std::string answer(const std::string& request) {
        auto& replies = queued[request.substr(0, 2)];
        const Reply reply = replies.empty() ? kClean : replies.front();
        if (!replies.empty()) {
            replies.pop_front();
        }
        switch (reply.kind) {
        case Reply::Clean:
            return till.take(request);
        case Reply::MadeSpoilt:
            till.take(request);
            return "x";
        case Reply::MadeGarbled:
            reg.garbledReply = reg.requests.size() - 1;
            return till.take(request);
        case Reply::LostSpoilt:
            return "x";
        case Reply::Cancelled:
            till.open = false;
            till.total = 0;
            return "x";
        case Reply::WrongTotal:
            return accepted(request, dravlin::numberText(reply.value));
        case Reply::Refused:
            return refused(request, static_cast<int>(reply.value));
        }
        return "x";
    }
};

// A receipt opened by this session with one line of 10.00 on it: the session follows it.
void openWithTen(Bench& b) {
    ASSERT_EQ(b.sell(1000).outcome, Settlement::Outcome::Done);
}

struct Rule {
    const char* name;
    std::function<void(Bench&)> before; // what the session went through first, cleanly
    std::map<std::string, std::vector<Reply>> replies; // then how the register answers
    std::function<Settlement(Bench&)> command;
    Settlement::Outcome outcome;
    bool asked;
    int cause;                      // the spoilt reply's link error; 0 when there was none
    std::vector<std::string> codes; // every request from the command's start
};

void PrintTo(const Rule& rule, std::ostream* out) {
    *out << rule.name;
}

using Outcome = Settlement::Outcome;
const auto sellFive = [](Bench& b) { return b.sell(500); };

const std::vector<Rule> kRules = {
    // Clean replies cost nothing extra while the track holds.
    {"CleanSaleIsDoneWithoutAsking", openWithTen, {}, sellFive, Outcome::Done, false, 0, {"*l"}},
    {"ARefusalIsTakenWithoutAsking",
     openWithTen,
     {{"*l", {Reply{Reply::Refused, 60}}}},
     sellFive,
     Outcome::Refused,
     false,
     0,
     {"*l"}},

    // A spoilt reply is settled by two agreeing subtotal reads.
    {"SaleMadeReplySpoilt",
     openWithTen,
     {{"*l", {kMadeSpoilt}}},
     sellFive,
     Outcome::Done,
     true,
     16,
     {"*l", "*u", "*u"}},
    {"SaleMadeChecksumWrong",
     openWithTen,
     {{"*l", {Reply{Reply::MadeGarbled}}}},
     sellFive,
     Outcome::Done,
     true,
     17,
     {"*l", "*u", "*u"}},
    {"SaleNotMadeReplySpoilt",
     openWithTen,
     {{"*l", {kLostSpoilt}}},
     sellFive,
     Outcome::NotDone,
     true,
     16,
     {"*l", "*u", "*u"}},
    {"VoidMadeReplySpoilt",
     openWithTen,
     {{"*s", {kMadeSpoilt}}},
     [](Bench& b) { return b.voidLine(1000); },
     Outcome::Done,
     true,
     16,
     {"*s", "*u", "*u"}},
    {"VoidNotMadeReplySpoilt",
     openWithTen,
     {{"*s", {kLostSpoilt}}},
     [](Bench& b) { return b.voidLine(1000); },
     Outcome::NotDone,
     true,
     16,
     {"*s", "*u", "*u"}},

    // Two agreeing answers: one read decides nothing, a read outvoted does not count.
    {"OneReadShowingNothingMovedIsNotEnough",
     openWithTen,
     {{"*l", {kLostSpoilt}}, {"*u", {kClean, kReadSpoilt, kReadSpoilt, kReadSpoilt, kReadSpoilt}}},
     sellFive,
     Outcome::Unknown,
     true,
     16,
     {"*l", "*u", "*u", "*u", "*u", "*u"}},
    {"AReadWithAWrongTotalIsOutvoted",
     openWithTen,
     {{"*l", {kMadeSpoilt}}, {"*u", {Reply{Reply::WrongTotal, 1900}}}},
     sellFive,
     Outcome::Done,
     true,
     16,
     {"*l", "*u", "*u", "*u"}},
    {"ATotalMovedOtherwiseIsUnknown",
     openWithTen,
     {{"*l", {kMadeSpoilt}},
      {"*u", {Reply{Reply::WrongTotal, 1700}, Reply{Reply::WrongTotal, 1700}}}},
     sellFive,
     Outcome::Unknown,
     true,
     16,
     {"*l", "*u", "*u"}},
    {"ALineNoisyToTheEndIsUnknown",
     openWithTen,
     {{"*l", {kMadeSpoilt}}, {"*u", std::vector<Reply>(5, kReadSpoilt)}},
     sellFive,
     Outcome::Unknown,
     true,
     16,
     {"*l", "*u", "*u", "*u", "*u", "*u"}},

    // A line of amount 0.00 leaves the subtotal as it was, made or not.
    {"ALineOfAmountZeroMadeIsUnknown",
     openWithTen,
     {{"*l", {kMadeSpoilt}}},
     [](Bench& b) { return b.sell(1, 1); },
     Outcome::Unknown,
     true,
     16,
     {"*l", "*u", "*u"}},
    {"ALineOfAmountZeroNotMadeIsUnknown",
     openWithTen,
     {{"*l", {kLostSpoilt}}},
     [](Bench& b) { return b.sell(1, 1); },
     Outcome::Unknown,
     true,
     16,
     {"*l", "*u", "*u"}},

    // A request that never left was not made, and nobody is asked.
    {"ARequestThatNeverLeftIsNotDone",
     [](Bench& b) {
         openWithTen(b);
         b.reg.link.loseDevice();
     },
     {},
     sellFive,
     Outcome::NotDone,
     false,
     9,
     {}},

    // A payment shows as the receipt closed and the turnover moved by its total.
    {"PaymentMadeReplySpoilt",
     openWithTen,
     {{"*e", {kMadeSpoilt}}},
     [](Bench& b) { return b.pay(); },
     Outcome::Done,
     true,
     16,
     {"$t", "*e", "*u", "*u", "$t", "$t"}},
    {"PaymentNotMadeLeavesTheReceiptOpen",
     openWithTen,
     {{"*e", {kLostSpoilt}}},
     [](Bench& b) { return b.pay(); },
     Outcome::NotDone,
     true,
     16,
     {"$t", "*e", "*u", "*u"}},
    {"AReceiptCancelledInsteadWentWithoutAPayment",
     openWithTen,
     {{"*e", {Reply{Reply::Cancelled}}}},
     [](Bench& b) { return b.pay(); },
     Outcome::NotDone,
     true,
     16,
     {"$t", "*e", "*u", "*u", "$t", "$t"}},

    // The track is trusted only across commands the session sent and understood.
    {"ANewSessionReadsTheReceiptFirst",
     [](Bench&) {},
     {},
     sellFive,
     Outcome::Done,
     false,
     0,
     {"*u", "*t", "*l"}},
    {"ALogOnReadsTheReceiptAgainFirst",
     [](Bench& b) {
         openWithTen(b);
         b.logOnAgain();
     },
     {},
     sellFive,
     Outcome::Done,
     false,
     0,
     {"*u", "*l"}},
    {"ARawCommandMakesItReadAgainFirst",
     [](Bench& b) {
         openWithTen(b);
         b.session().sendRaw("$c");
     },
     {},
     sellFive,
     Outcome::Done,
     false,
     0,
     {"*u", "*l"}},
    // Cancelled behind the session: the void is refused 58, and the sale after it finds no
    // receipt, so it opens one.
    {"ARefusal58MakesItReadAgainFirst",
     [](Bench& b) {
         openWithTen(b);
         b.till.open = false;
         ASSERT_EQ(b.voidLine(1000).outcome, Outcome::Refused);
     },
     {},
     sellFive,
     Outcome::Done,
     false,
     0,
     {"*u", "*t", "*l"}},
    {"AnUnknownOutcomeMakesItReadAgainFirst",
     [](Bench& b) {
         openWithTen(b);
         b.on("*l", {kMadeSpoilt});
         b.on("*u", std::vector<Reply>(5, kReadSpoilt));
         ASSERT_EQ(b.sell(500).outcome, Outcome::Unknown);
     },
     {},
     sellFive,
     Outcome::Done,
     false,
     0,
     {"*u", "*l"}},
    {"APaymentAfterAPaymentKnowsTheTurnover",
     [](Bench& b) {
         openWithTen(b);
         ASSERT_EQ(b.pay().outcome, Outcome::Done);
         openWithTen(b);
     },
     {{"*e", {kMadeSpoilt}}},
     [](Bench& b) { return b.pay(); },
     Outcome::Done,
     true,
     16,
     {"*e", "*u", "*u", "$t", "$t"}},
    {"ARawCommandMakesThePaymentReadTheTurnoverAgain",
     [](Bench& b) {
         openWithTen(b);
         ASSERT_EQ(b.pay().outcome, Outcome::Done);
         openWithTen(b);
         b.session().sendRaw("$c");
     },
     {{"*e", {kMadeSpoilt}}},
     [](Bench& b) { return b.pay(); },
     Outcome::Done,
     true,
     16,
     {"*u", "$t", "*e", "*u", "*u", "$t", "$t"}},
};

class SettledReceiptRules : public testing::TestWithParam<Rule> {};

TEST_P(SettledReceiptRules, SettleAsTheRegisterShows) {
    const Rule& rule = GetParam();
    Bench bench;
    rule.before(bench);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    for (const auto& [code, replies] : rule.replies) {
        bench.on(code, replies);
    }
    const std::size_t from = bench.reg.requests.size();
    const Settlement settled = rule.command(bench);
    EXPECT_EQ(settled.outcome, rule.outcome);
    EXPECT_EQ(settled.asked, rule.asked);
    EXPECT_EQ(settled.cause.code, rule.cause);
    EXPECT_EQ(bench.codesFrom(from), rule.codes);
}

INSTANTIATE_TEST_SUITE_P(SettledReceipt, SettledReceiptRules, testing::ValuesIn(kRules),
                         [](const testing::TestParamInfo<Rule>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
