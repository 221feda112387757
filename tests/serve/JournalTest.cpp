// The journal's record of a receipt through its life, on a real SQLite file that is closed and
// opened again as a restarted service would.
#include "Journal.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace dravlin::serve;

namespace {

// Follows sale records through claim, start, steps and finish, and checks which files a journal
// refuses to open. Each test works on a path in a directory named after the process ID. SetUp only
// clears that directory, so a first Journal meets a path whose parent does not exist yet. Where a
// test needs a restart, it ends the scope of one Journal before it opens the next, because an open
// journal holds a lock on its file.
class JournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = std::filesystem::temp_directory_path() /
                ("serve-journal-" + std::to_string(::getpid()) + "/j.sqlite");
        std::filesystem::remove_all(file_.parent_path());
    }
    void TearDown() override { std::filesystem::remove_all(file_.parent_path()); }
    std::filesystem::path file_;
};

// An id counts as the same sale only when the register number and the request text both match the
// stored ones. A difference in either gives Other.
TEST_F(JournalTest, ClaimTellsNewSameAndOther) {
    Journal journal(file_.string());
    SaleRecord existing;
    EXPECT_EQ(journal.claim("A", 1, "request-1", existing), Journal::Claim::New);
    EXPECT_EQ(journal.claim("A", 1, "request-1", existing), Journal::Claim::Same);
    // The claim that answered Same filled this record from the stored row.
    EXPECT_EQ(existing.state, sale::kQueued);
    EXPECT_EQ(journal.claim("A", 1, "request-2", existing), Journal::Claim::Other);
    EXPECT_EQ(journal.claim("A", 2, "request-1", existing), Journal::Claim::Other);
    // A withdrawn claim frees the id; a started one is never withdrawn.
    journal.withdraw("A");
    EXPECT_FALSE(journal.find("A"));
    // The same call with request-2 gave Other above; it is New now because the withdrawn row is
    // gone.
    EXPECT_EQ(journal.claim("A", 1, "request-2", existing), Journal::Claim::New);
    journal.start("A", 500);
    journal.withdraw("A");
    ASSERT_TRUE(journal.find("A"));
    EXPECT_EQ(journal.find("A")->state, sale::kRunning);
}

TEST_F(JournalTest, StepsAndOutcomeOutliveTheProcess) {
    // Texts with quotes and SQL in them are values, never statements.
    const std::string request = R"({"name":"O'Brien'); DROP TABLE sales; --"})";
    {
        Journal journal(file_.string());
        SaleRecord none;
        ASSERT_EQ(journal.claim("B", 3, request, none), Journal::Claim::New);
        // Q is claimed but never started, so after the reopening it belongs in queued() and not in
        // unfinished().
        journal.claim("Q", 3, "queued", none);
        journal.start("B", 12345);
        journal.stepSending("B", 0);
        journal.note("B", 0, "sale: done");
        journal.stepMade("B", 0);
        // Step 1 is announced as sending but never made, as when the process dies between the two.
        // Step 0 had both calls, so the record must come back with nextStep 1 and inFlight true.
        journal.stepSending("B", 1);
    }
    // The first journal ended with the block above; while it lived, this opening would have been
    // refused.
    Journal journal(file_.string());
    const auto running = journal.unfinished();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].saleId, "B");
    EXPECT_EQ(running[0].registerNumber, 3);
    EXPECT_EQ(running[0].request, request);
    EXPECT_EQ(running[0].turnoverBefore, 12345);
    EXPECT_EQ(running[0].nextStep, 1);
    EXPECT_TRUE(running[0].inFlight);
    ASSERT_EQ(journal.queued().size(), 1u);
    EXPECT_EQ(journal.queued()[0].saleId, "Q");
    EXPECT_EQ(journal.notes("B"), std::vector<std::string>{"sale: done"});

    journal.finish("B", sale::kDone, R"({"outcome":"done"})");
    EXPECT_TRUE(journal.unfinished().empty());
    const auto done = journal.find("B");
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->finished());
    // Finishing clears the mark although step 1 was never reported as made.
    EXPECT_FALSE(done->inFlight);
    EXPECT_EQ(done->answer, R"({"outcome":"done"})");
    const auto latest = journal.latest(10);
    ASSERT_EQ(latest.size(), 2u);
    // The newest claim comes first: Q was claimed after B, and B's later changes do not move it
    // up.
    EXPECT_EQ(latest[0].saleId, "Q");
}

// Tries to open a journal and returns the error's text, or an empty string when it opened. A
// journal that opens is closed again before the return, so the call leaves no lock behind.
std::string refusal(const std::string& file) {
    try {
        Journal journal(file);
    } catch (const JournalError& error) {
        return error.text;
    }
    return {};
}

std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(JournalTest, AFileThatCannotBeOpenedIsSaid) {
    // A directory now stands at the journal's own path, so it cannot be opened as a database file.
    std::filesystem::create_directories(file_);
    EXPECT_THROW(Journal journal(file_.string()), JournalError);
}

TEST_F(JournalTest, OneProcessHoldsTheJournalUntilItCloses) {
    {
        Journal first(file_.string());
        // Both journals are in this one process, so the lock has to refuse a second opener with
        // the same PID, and the message names the test's own PID.
        const std::string second = refusal(file_.string());
        EXPECT_NE(
            second.find("in use by another dravlin serve (PID " + std::to_string(::getpid()) + ")"),
            std::string::npos)
            << second;
    }
    EXPECT_EQ(refusal(file_.string()), "") << "the lock outlived its journal";
}

TEST_F(JournalTest, ADamagedJournalIsRefusedAndKeptAsItIs) {
    {
        Journal journal(file_.string());
        SaleRecord none;
        journal.claim("A", 1, "request", none);
    }
    // Pages of the file overwritten in the middle, as a failing disk leaves them.
    std::string bytes = bytesOf(file_);
    ASSERT_GT(bytes.size(), 4096u);
    // The first 100 bytes, the SQLite database header, stay as they were, so the file still starts
    // like a database and the damage lies in what follows.
    std::fill(bytes.begin() + 100, bytes.end(), '\x5A');
    {
        std::ofstream out(file_, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    const std::string text = refusal(file_.string());
    EXPECT_NE(text.find("is damaged"), std::string::npos) << text;
    // Compared byte for byte: a refused opening must not repair, recreate or otherwise write to
    // the file.
    EXPECT_EQ(bytesOf(file_), bytes) << "the damaged file was changed";
}

TEST_F(JournalTest, AJournalThatTakesNoWriteIsRefused) {
    { Journal journal(file_.string()); }
    // Every write fails from here on, as on a read-only or full file system.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    // The trigger is stored in the database, so it still fires after this connection closes. The
    // service table exists because the journal opened above created it. RAISE(FAIL) makes the
    // insert fail with the given text, which must reach the JournalError of the next opening.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER no_write BEFORE INSERT ON service"
                           " BEGIN SELECT RAISE(FAIL, 'attempt to write a readonly database'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const std::string text = refusal(file_.string());
    EXPECT_NE(text.find("readonly"), std::string::npos) << text;
}

// To SQLite an UPDATE that matches no row is a success, so the journal itself has to notice that
// nothing changed. Otherwise a step of an unknown sale would pass as recorded.
TEST_F(JournalTest, AnUpdateOfARowThatIsNotThereIsAFault) {
    Journal journal(file_.string());
    EXPECT_THROW(journal.start("missing", 0), JournalError);
    EXPECT_THROW(journal.stepSending("missing", 0), JournalError);
    EXPECT_THROW(journal.stepMade("missing", 0), JournalError);
    EXPECT_THROW(journal.finish("missing", sale::kDone, "{}"), JournalError);
}

} // namespace
