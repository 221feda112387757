// A receipt begun on a register that went away since the last customer, and one whose journal
// stops taking writes half-way: each answer says what the paper and the journal show.
#include "FakeClock.h"
#include "Journal.h"
#include "ReceiptPlan.h"
#include "ReceiptRun.h"
#include "SettledReceipt.h"
#include "SimulatedLink.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

using namespace dravlin;
using namespace dravlin::serve;

namespace {

// The same goods for each sale, 564 in all, so that only the id tells two receipts apart. The id
// is pasted into the JSON as it is and must need no escaping.
std::string receiptRequest(const std::string& saleId) {
    return R"({"saleId":")" + saleId + R"(","lines":[
        {"name":"Hleb","price":120,"quantity":2000,"rate":1},
        {"name":"Mleko","price":99,"quantity":1000,"rate":1},
        {"name":"Sir","price":450,"quantity":500,"rate":2}],
        "payments":[{"kind":"cash","amount":1000}]})";
}

int printedLines(sim::RegisterModel& model, const std::string& start) {
    int count = 0;
    for (const std::string& line : model.roll().lines()) {
        count += line.rfind(start, 0) == 0 ? 1 : 0;
    }
    return count;
}

// Works on the journal's file through a connection of its own, behind the back of an open Journal.
// It returns void because ASSERT_EQ leaves the function with a plain return.
void runSql(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
    // The message is allocated by SQLite and has to go back through sqlite3_free, which accepts
    // null when there was no error.
    sqlite3_free(error);
    sqlite3_close(db);
}

class ReceiptStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time off each other's journal.
        file_ = (std::filesystem::temp_directory_path() /
                 ("serve-start-" + std::to_string(::getpid()) + ".sqlite"))
                    .string();
        removeJournal();
        ASSERT_TRUE(link_.open());
        ASSERT_NE(session_.logOn(), 0);
    }
    void TearDown() override { removeJournal(); }
    // SQLite may leave its -wal and -shm files beside the database, and an old one must not meet a
    // new journal. Removing a file that is not there is no error.
    void removeJournal() {
        for (const char* suffix : {"", "-wal", "-shm", ".lock"}) {
            std::filesystem::remove(file_ + suffix);
        }
    }

    // Claims the id and runs the receipt from its first step. The claim has to be New, so a test
    // can use an id here only while the journal has no sale under it.
    Answer sell(Journal& journal, const std::string& saleId) {
        const ReceiptPlan plan = parseReceiptRequest(receiptRequest(saleId));
        SaleRecord none;
        EXPECT_EQ(journal.claim(saleId, 1, canonicalText(plan), none), Journal::Claim::New);
        return ReceiptRun(session_, journal, plan, 1).start();
    }

    std::string file_;
    // Virtual time: the silent register's time-outs pass without a wait.
    FakeClock clock_;
    // The order of these members matters: the link holds the clock, and the session uses both.
    // They are built from the top down and destroyed in reverse.
    sim::SimulatedLink link_{clock_};
    EcrSession session_{&link_, clock_};
};

TEST_F(ReceiptStartTest, ARegisterGoneSinceTheLastCustomerIsSaidBeforeAnyByte) {
    Journal journal(file_);
    ASSERT_EQ(sell(journal, "S1").status, 200);
    // The session's track still holds the closed receipt and the turnover it knows.
    link_.faults().silent = true;
    // Marks where the second sale's bytes begin, so that what the first sale sent is not searched
    // below.
    const std::size_t sentBefore = link_.written().size();
    const Answer answer = sell(journal, "S2");

    EXPECT_EQ(answer.status, 503) << answer.body.dump();
    // The answer has to tell the cashier that nothing was made, and not merely that the register
    // is silent.
    EXPECT_NE(answer.body["error"]["text"].get<std::string>().find("nothing"), std::string::npos);
    // The claim made in sell() must be gone again, or the customer's next try under this id would
    // meet a sale that never began.
    EXPECT_FALSE(journal.find("S2")) << "the sale id is free again";
    const std::string sent = link_.written().substr(sentBefore);
    EXPECT_EQ(sent.find("*l"), std::string::npos) << "a sale line was sent";
    EXPECT_EQ(sent.find("*t"), std::string::npos) << "a receipt was opened";
}

TEST_F(ReceiptStartTest, AJournalThatStopsTakingWritesCancelsTheOpenReceipt) {
    {
        // Opened before the trigger is created, because the trigger needs the sales table to
        // exist.
        Journal journal(file_);
        // Stands for a full disk: the write before the third line fails.
        runSql(file_,
               "CREATE TRIGGER full_disk BEFORE UPDATE OF next_step ON sales"
               " WHEN NEW.next_step = 2 BEGIN SELECT RAISE(FAIL, 'database or disk is full');"
               " END");
        // Two lines are on the open receipt when the journal fails. Going on would sell a line the
        // journal knows nothing of, so the receipt is cancelled and the answer says so.
        const Answer answer = sell(journal, "S1");
        EXPECT_EQ(answer.status, 500) << answer.body.dump();
        EXPECT_EQ(answer.body["error"]["kind"], "journal");
        EXPECT_NE(answer.body["error"]["text"].get<std::string>().find("cancelled"),
                  std::string::npos)
            << answer.body.dump();
        // Asks the register itself, as the answer's word that the receipt was cancelled is not
        // proof.
        EXPECT_EQ(SettledReceipt(session_).agreedReceipt(), (ReceiptView{false, 0})) << "left open";
        EXPECT_EQ(printedLines(link_.model(), "UKUPNO"), 0);
        EXPECT_EQ(printedLines(link_.model(), "Sir "), 0);
    }
    // Space again: the same sale id settles from the journal and the register as not made.
    runSql(file_, "DROP TRIGGER full_disk");
    Journal journal(file_);
    const std::optional<SaleRecord> record = journal.find("S1");
    ASSERT_TRUE(record);
    // The cancelled receipt is not yet settled in the journal: its row still says running, and
    // that is what resume() starts from.
    ASSERT_EQ(record->state, sale::kRunning);
    const ReceiptPlan plan = parseReceiptRequest(receiptRequest("S1"));
    // Resuming must neither sell the lines again nor take the payment. The roll is checked for
    // that at the end.
    const Answer settled = ReceiptRun(session_, journal, plan, 1).resume(*record);
    EXPECT_EQ(settled.body.value("outcome", std::string()), sale::kNotDone) << settled.body.dump();
    EXPECT_EQ(printedLines(link_.model(), "UKUPNO"), 0);
}

TEST_F(ReceiptStartTest, AReceiptLostToAPowerLossIsNotMadeNotRefused) {
    Journal journal(file_);
    // A finished first sale gives the roll one UKUPNO, so the count at the end can show that the
    // second added none.
    ASSERT_EQ(sell(journal, "S1").status, 200);
    // The register loses power right after answering the next receipt's first line.
    link_.faults().powerCycleEvery = 1;
    const ReceiptPlan plan = parseReceiptRequest(receiptRequest("S2"));
    SaleRecord none;
    ASSERT_EQ(journal.claim("S2", 1, canonicalText(plan), none), Journal::Claim::New);
    // Read just before the run, so that a restart counted later must have happened during it.
    const std::size_t restarts = link_.model().restarts();
    const Answer answer = ReceiptRun(session_, journal, plan, 1).start();
    // Switched off before the checks, so that they look at a register that stays up.
    link_.faults().powerCycleEvery = 0;

    // Shows that the power loss really took place. Without it the test could pass on a run that
    // met no fault.
    ASSERT_GT(link_.model().restarts(), restarts);
    // A 422 would blame the request, although the register had taken its first line and then lost
    // it.
    EXPECT_NE(answer.status, 422) << answer.body.dump();
    EXPECT_EQ(answer.body.value("outcome", std::string()), sale::kNotDone) << answer.body.dump();
    EXPECT_EQ(printedLines(link_.model(), "UKUPNO"), 1) << "only the first receipt is paid";
}

} // namespace
