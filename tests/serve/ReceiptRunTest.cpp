// A receipt taken up again after the service died at each point of it, against the in-process
// register: the register's roll shows every line once and at most one payment, and the outcome
// is what the roll shows.
#include "ReceiptRun.h"
#include "Journal.h"
#include "ReceiptPlan.h"
#include "SettledReceipt.h"
#include "SimulatedLink.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace dravlin;
using namespace dravlin::serve;

namespace {

// The lines come to 240 + 99 + 225 = 564, covered by 1000 in cash. The sales are steps 0 to 2 and
// the payment is step 3, the numbers the crash cases refer to.
const char* kRequest = R"({"saleId":"S1","cashier":"Ana","lines":[
    {"name":"Hleb","price":120,"quantity":2000,"rate":1},
    {"name":"Mleko","price":99,"quantity":1000,"rate":1},
    {"name":"Sir","price":450,"quantity":500,"rate":2}],
    "payments":[{"kind":"cash","amount":1000}]})";

// rfind with position 0 matches only at the start of a line, so a word further along is not
// counted.
int printed(sim::RegisterModel& model, const std::string& start) {
    int count = 0;
    for (const std::string& line : model.roll().lines()) {
        count += line.rfind(start, 0) == 0 ? 1 : 0;
    }
    return count;
}

// The first two numbers are what the register really did, and nextStep with inFlight is what the
// journal knew of it. Each case is a different gap between the two.
struct Crash {
    const char* name;
    int linesMade; // sale lines the register made before the service died
    bool paid;     // and the payment
    // Steps below this one are recorded as made.
    int nextStep;  // what the journal held
    // The step at nextStep was recorded as being sent, with no result recorded after it.
    bool inFlight;
    bool powerLoss; // the register restarted meanwhile, cancelling its open receipt
    const char* outcome;
    int payments; // UKUPNO on the roll at the end
};

void PrintTo(const Crash& crash, std::ostream* out) {
    *out << crash.name;
}

class ResumeTest : public ::testing::TestWithParam<Crash> {};

TEST_P(ResumeTest, SettlesFromTheRegister) {
    const Crash crash = GetParam();
    const auto file = std::filesystem::temp_directory_path() /
                      ("serve-resume-" + std::to_string(::getpid()) + ".sqlite");
    std::filesystem::remove(file);
    sim::SimulatedLink link;
    link.setInstantTimeouts(true);
    ASSERT_TRUE(link.open());
    const ReceiptPlan plan = parseReceiptRequest(kRequest);
    {
        // The block ends the first service's life: its journal is closed and its session gone
        // before the second opens the same file. Only the file and the register carry over.
        Journal journal(file.string());
        SaleRecord none;
        ASSERT_EQ(journal.claim("S1", 1, canonicalText(plan), none), Journal::Claim::New);
        EcrSession before(&link);
        ASSERT_NE(before.logOn(), 0);
        // Taken before the first line is sold, so the journal holds the register's turnover from
        // before this receipt.
        const auto turnover = SettledReceipt(before).agreedTurnover();
        ASSERT_TRUE(turnover);
        journal.start("S1", *turnover);
        // What the dead service got done, as the register has it.
        before.setReceiptDefaults({}, "Ana");
        for (int i = 0; i < crash.linesMade; ++i) {
            const ReceiptStep& s = plan.steps[static_cast<std::size_t>(i)];
            before.sellLine(s.name, s.price, s.quantity, s.rate, s.unit);
        }
        if (crash.paid) {
            before.payReceipt(1000, 0, 0);
        }
        // The journal is written from the case and not from the lines sold above, which lets it
        // lag behind the register.
        for (int i = 0; i < crash.nextStep; ++i) {
            journal.stepMade("S1", i);
        }
        if (crash.inFlight) {
            journal.stepSending("S1", crash.nextStep);
        }
    }
    if (crash.powerLoss) {
        link.model().restart();
    }
    Journal journal(file.string());
    const std::optional<SaleRecord> record = journal.find("S1");
    ASSERT_TRUE(record);
    ASSERT_EQ(journal.unfinished().size(), 1u);
    EcrSession after(&link);
    ASSERT_NE(after.logOn(), 0);
    ReceiptRun run(after, journal, plan, 1);
    // The second run has only the record, the plan and the register to go by.
    const Answer answer = run.resume(*record);

    EXPECT_EQ(answer.body.value("outcome", std::string()), crash.outcome) << answer.body.dump();
    EXPECT_EQ(journal.find("S1")->state, crash.outcome);
    EXPECT_TRUE(journal.unfinished().empty());
    sim::RegisterModel& model = link.model();
    EXPECT_EQ(printed(model, "UKUPNO"), crash.payments);
    // The space after each name keeps a longer name from matching. Twice would mean that a line
    // was sold again on resuming.
    for (const char* name : {"Hleb ", "Mleko ", "Sir "}) {
        EXPECT_LE(printed(model, name), 1) << name;
    }
    // With at most one of each already checked, a sum of 3 means that each line is there exactly
    // once.
    if (std::string(crash.outcome) == sale::kDone) {
        EXPECT_EQ(printed(model, "Hleb ") + printed(model, "Mleko ") + printed(model, "Sir "), 3);
    }
    // Whatever the outcome, no receipt may be left open for the next customer. The extra
    // parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(SettledReceipt(after).agreedReceipt(), (ReceiptView{false, 0}));
    std::filesystem::remove(file);
}

// LineInFlightNotMade and LineInFlightMade have the same journal, with step 1 being sent. Only the
// register tells them apart, holding 240 or 240 + 99 = 339. In SubtotalNotTheJournals it holds 339
// while the journal accounts for no line and none on its way, so the sale is not completed.
INSTANTIATE_TEST_SUITE_P(
    Crashes, ResumeTest,
    ::testing::Values(
        Crash{"FirstLineInFlightNothingOpen", 0, false, 0, true, false, sale::kDone, 1},
        Crash{"FirstLineInFlightMade", 1, false, 0, true, false, sale::kDone, 1},
        Crash{"BetweenTwoLines", 1, false, 1, false, false, sale::kDone, 1},
        Crash{"LineInFlightNotMade", 1, false, 1, true, false, sale::kDone, 1},
        Crash{"LineInFlightMade", 2, false, 1, true, false, sale::kDone, 1},
        Crash{"PaymentInFlightNotMade", 3, false, 3, true, false, sale::kDone, 1},
        Crash{"PaymentInFlightMade", 3, true, 3, true, false, sale::kDone, 1},
        Crash{"ReceiptLostToPowerLoss", 2, false, 2, true, true, sale::kNotDone, 0},
        Crash{"SubtotalNotTheJournals", 2, false, 0, false, false, sale::kNotDone, 0}),
    [](const ::testing::TestParamInfo<Crash>& info) { return std::string(info.param.name); });

} // namespace
