/*
 * Keeps sales and their notes in an SQLite file, so that a restarted service can tell what was
 * queued, what was running and how far it had got. A sale enters as queued through claim, becomes
 * running through start, has its steps marked by stepSending and stepMade, and gets its outcome
 * and answer from finish; withdraw removes it only while it is still queued. Construction takes
 * the lock file first and opens the database second. Later calls share one connection, so they
 * take mutex_ around their statements. SQLite failures in preparing or stepping surface as
 * JournalError.
 */
#include "Journal.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace dravlin::serve {

namespace {

// One prepared statement; every value goes in bound, never into the SQL text.
class Statement {
public:
    // When preparation fails, SQLite leaves stmt_ null, so nothing leaks although the destructor
    // does not run for a constructor that throws.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            throw JournalError{std::string("journal: ") + sqlite3_errmsg(db)};
        }
    }
    // Finalizing has to come before the connection closes, since sqlite3_close refuses while
    // statements are left; keeping each Statement local to a method ensures that.
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameter positions count from 1, while the column getters below count from 0.
    // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary may be gone by the time step()
    // runs.
    Statement& bind(int at, const std::string& text) {
        sqlite3_bind_text(stmt_, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int at, std::int64_t number) {
        sqlite3_bind_int64(stmt_, at, number);
        return *this;
    }
    // True while a row is there.
    bool step() {
        // Nothing is executed until this call: an INSERT or UPDATE needs one step() too, and
        // returns false because it yields no row.
        const int result = sqlite3_step(stmt_);
        if (result == SQLITE_ROW) {
            return true;
        }
        if (result != SQLITE_DONE) {
            throw JournalError{std::string("journal: ") + sqlite3_errmsg(db_)};
        }
        return false;
    }
    // A NULL column reads as an empty string. The length comes from SQLite rather than from a
    // terminator, so zero bytes inside the text survive.
    std::string text(int column) const {
        const auto* bytes = sqlite3_column_text(stmt_, column);
        return bytes ? std::string(reinterpret_cast<const char*>(bytes),
                                   static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                     : std::string();
    }
    std::int64_t number(int column) const { return sqlite3_column_int64(stmt_, column); }
    bool isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// recordOf reads these by position, so the order here and the indexes there must change together.
constexpr const char* kColumns =
    "sale_id, register, request, state, next_step, in_flight, turnover_before, answer, "
    "created, updated";

SaleRecord recordOf(const Statement& row) {
    SaleRecord record;
    record.saleId = row.text(0);
    record.registerNumber = static_cast<int>(row.number(1));
    record.request = row.text(2);
    record.state = row.text(3);
    record.nextStep = static_cast<int>(row.number(4));
    record.inFlight = row.number(5) != 0;
    // The column is NULL until start() fills it, and number() would read NULL as 0, which is also
    // a possible turnover; the field is therefore set only when a value is there.
    if (!row.isNull(6)) {
        record.turnoverBefore = row.number(6);
    }
    record.answer = row.text(7);
    record.created = row.text(8);
    record.updated = row.text(9);
    return record;
}

} // namespace

// Whatever is neither queued nor running counts as finished, so a new intermediate state would
// have to be added here.
bool SaleRecord::finished() const {
    return state != sale::kQueued && state != sale::kRunning;
}

// A relative XDG_DATA_HOME is passed over in favour of HOME. With only HOME=/srv/kasa set, the
// result is /srv/kasa/.local/share/dravlin/serve-journal.sqlite; with neither usable it is an
// empty string, which the caller has to handle.
std::string Journal::defaultFile() {
    std::filesystem::path folder;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') {
        folder = data;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        folder = std::filesystem::path(home) / ".local" / "share";
    } else {
        return {};
    }
    return (folder / "dravlin" / "serve-journal.sqlite").string();
}

Journal::Journal(const std::string& file) : file_(file) {
    const std::filesystem::path path(file);
    if (path.has_parent_path()) {
        std::error_code error;
        // create_directories returns true only when it made the folder, so an existing folder
        // keeps its permissions and a new one is narrowed to its owner. A failure is not reported
        // here; it shows when the lock file cannot be opened.
        if (std::filesystem::create_directories(path.parent_path(), error)) {
            std::filesystem::permissions(path.parent_path(), std::filesystem::perms::owner_all,
                                         error);
        }
    }
    lockFile();
    try {
        open();
    } catch (const JournalError&) {
        // The destructor does not run when the constructor throws, so the connection and the lock
        // are released by hand.
        close();
        throw;
    }
}

// Two services on one journal would each take the other's queued rows for their own and sell a
// retried sale id twice: the lock is taken before anything in the file is read, and held (by
// the open descriptor) for the life of the process, so a killed service leaves none behind.
void Journal::lockFile() {
    const std::string lockPath = file_ + ".lock";
    // O_CLOEXEC keeps a program started from this process from inheriting the descriptor, which
    // would keep the lock held after the service itself had ended.
    lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
        throw JournalError{"journal " + file_ + ": cannot open its lock file " + lockPath + ": " +
                           std::strerror(errno)};
    }
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, because the pread and close that follow may overwrite errno.
        const int why = errno;
        char pid[32] = {};
        const ssize_t got = ::pread(lockFd_, pid, sizeof pid - 1, 0);
        ::close(lockFd_);
        lockFd_ = -1;
        if (why != EWOULDBLOCK) {
            throw JournalError{"journal " + file_ + ": cannot lock " + lockPath + ": " +
                               std::strerror(why)};
        }
        std::string holder = got > 0 ? std::string(pid, static_cast<std::size_t>(got)) : "";
        // For blank or empty text find_last_not_of gives npos, and npos + 1 wraps to 0, so
        // everything is erased and the message leaves out the PID. "4312" with its line end
        // becomes "4312".
        holder.erase(holder.find_last_not_of(" \n") + 1);
        throw JournalError{"journal " + file_ + " is in use by another dravlin serve" +
                           (holder.empty() ? std::string() : " (PID " + holder + ")") +
                           "; stop that one first, or give this one a journal of its own "
                           "(--journal)"};
    }
    // The PID only names this service to a second one; the lock holds whether it is written.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Emptied first, or a shorter PID would leave the tail of a longer one: 123 written over 98765
    // would leave a stray 5 on a second line.
    if (::ftruncate(lockFd_, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(lockFd_, pid.data(), pid.size(), 0);
    }
}

void Journal::open() {
    // SQLite usually hands back a handle even when opening fails, which is where the error text
    // comes from and why the constructor still closes it; a null handle means there was no memory
    // for one.
    if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        throw JournalError{"journal " + file_ + ": " +
                           (db_ ? sqlite3_errmsg(db_) : "out of memory")};
    }
    // Asking for read and write is not enough: SQLite falls back to read-only when the system
    // denies writing, and still reports success.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        throw JournalError{"journal " + file_ +
                           " cannot be written; give the user of the service write access to it "
                           "and its folder"};
    }
    sqlite3_busy_timeout(db_, 5000);
    // A damaged file is kept as it is for whoever settles its receipts by hand: nothing here
    // writes to it before the database's own check has passed.
    std::string verdict;
    // Damage can show as rows of the check or as an error while running it; both end up in the
    // verdict, and anything but "ok" stops the start.
    try {
        verdict = integrityVerdict();
    } catch (const JournalError& error) {
        verdict = error.text;
    }
    if (verdict != "ok") {
        throw JournalError{"journal " + file_ + " is damaged (" + verdict +
                           "); it was left as it is. Settle its receipts against the register's "
                           "paper roll, then move the file aside to start a new journal"};
    }
    // WAL with FULL: every commit is on the disk before the call returns, which is the promise.
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    // AUTOINCREMENT never reuses a seq, even after withdraw deletes a row, so seq gives the order
    // of claiming. IF NOT EXISTS leaves an existing table untouched: a column added here does not
    // reach journals already on disk.
    exec("CREATE TABLE IF NOT EXISTS sales ("
         " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
         " sale_id TEXT NOT NULL UNIQUE,"
         " register INTEGER NOT NULL,"
         " request TEXT NOT NULL,"
         " state TEXT NOT NULL,"
         " next_step INTEGER NOT NULL DEFAULT 0,"
         " in_flight INTEGER NOT NULL DEFAULT 0,"
         " turnover_before INTEGER,"
         " answer TEXT NOT NULL DEFAULT '',"
         " created TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),"
         " updated TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')))");
    exec("CREATE TABLE IF NOT EXISTS notes ("
         " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
         " sale_id TEXT NOT NULL,"
         " step INTEGER NOT NULL,"
         " what TEXT NOT NULL,"
         " at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')))");
    // A journal that takes no write would fail the first receipt after it was claimed: one
    // real, synced write now turns that into a refusal to start.
    exec("CREATE TABLE IF NOT EXISTS service (id INTEGER PRIMARY KEY CHECK (id = 1),"
         " pid INTEGER NOT NULL, started TEXT NOT NULL)");
    // The id is fixed at 1, so each start replaces the previous row and the table never grows.
    Statement started(db_, "INSERT OR REPLACE INTO service (id, pid, started)"
                           " VALUES (1, ?, strftime('%Y-%m-%dT%H:%M:%fZ','now'))");
    started.bind(1, std::int64_t{::getpid()}).step();
}

// A sound file gives the single row "ok"; a damaged one gives a row for each problem found, joined
// here with "; ".
std::string Journal::integrityVerdict() {
    Statement check(db_, "PRAGMA quick_check");
    std::string verdict;
    while (check.step()) {
        if (!verdict.empty()) {
            verdict += "; ";
        }
        verdict += check.text(0);
    }
    return verdict;
}

// The connection closes before the lock is let go, so a second service cannot get in while this
// one still has the database open. Resetting both members makes a repeated call harmless.
void Journal::close() {
    sqlite3_close(db_);
    db_ = nullptr;
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

Journal::~Journal() {
    close();
}

// SQLite treats an UPDATE that matches no row as a success, so the count is checked here. It
// belongs to the connection's latest change, so this must follow the UPDATE under the same hold of
// mutex_.
void Journal::expectOneRow(const char* what, const std::string& saleId) {
    if (sqlite3_changes(db_) != 1) {
        throw JournalError{std::string("journal: ") + what + " of sale " + saleId +
                           " found no row of it"};
    }
}

void Journal::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is SQLite's own allocation: it is copied and freed before the throw.
        const std::string text = error ? error : "failed";
        sqlite3_free(error);
        throw JournalError{"journal: " + text};
    }
}

// The lookup and the insert happen under one lock, so two requests with the same sale id cannot
// both get New. A repeat is Same only if the request text and the register both match exactly; the
// same text sent to register 2 after register 1 is Other. `existing` is filled for Same and Other,
// and left alone for New.
Journal::Claim Journal::claim(const std::string& saleId, int registerNumber,
                              const std::string& request, SaleRecord& existing) {
    std::lock_guard lock(mutex_);
    Statement find(db_,
                   (std::string("SELECT ") + kColumns + " FROM sales WHERE sale_id = ?").c_str());
    find.bind(1, saleId);
    if (find.step()) {
        existing = recordOf(find);
        return existing.request == request && existing.registerNumber == registerNumber
                   ? Claim::Same
                   : Claim::Other;
    }
    Statement insert(db_, "INSERT INTO sales (sale_id, register, request, state) VALUES (?,?,?,?)");
    insert.bind(1, saleId)
        .bind(2, std::int64_t{registerNumber})
        .bind(3, request)
        .bind(4, std::string(sale::kQueued));
    insert.step();
    return Claim::New;
}

std::optional<SaleRecord> Journal::find(const std::string& saleId) {
    auto found = select((std::string("SELECT ") + kColumns +
                         " FROM sales WHERE sale_id = ?1 "
                         "LIMIT ?2")
                            .c_str(),
                        saleId, 1);
    if (found.empty()) {
        return std::nullopt;
    }
    return found.front();
}

void Journal::withdraw(const std::string& saleId) {
    std::lock_guard lock(mutex_);
    // The condition on the state protects a sale that has already started: its row stays, and
    // deleting nothing is not an error here.
    Statement remove(db_, "DELETE FROM sales WHERE sale_id = ? AND state = 'queued'");
    remove.bind(1, saleId).step();
}

void Journal::start(const std::string& saleId, std::int64_t turnoverBefore) {
    std::lock_guard lock(mutex_);
    // The turnover is stored in the same UPDATE that makes the sale running, so a crash cannot
    // leave one without the other.
    Statement update(db_, "UPDATE sales SET state = 'running', turnover_before = ?, next_step = 0,"
                          " in_flight = 0, updated = strftime('%Y-%m-%dT%H:%M:%fZ','now')"
                          " WHERE sale_id = ?");
    update.bind(1, turnoverBefore).bind(2, saleId).step();
    expectOneRow("the start", saleId);
}

// Has to be called before the step goes out. For step 3 it stores next_step 3 with in_flight 1; if
// the service dies then, the row says that step 3 may or may not have been carried out.
void Journal::stepSending(const std::string& saleId, int step) {
    std::lock_guard lock(mutex_);
    Statement update(db_, "UPDATE sales SET next_step = ?, in_flight = 1,"
                          " updated = strftime('%Y-%m-%dT%H:%M:%fZ','now') WHERE sale_id = ?");
    update.bind(1, std::int64_t{step}).bind(2, saleId).step();
    expectOneRow("a step on its way", saleId);
}

// Closes the doubt left by stepSending: after step 3 the row holds next_step 4 with in_flight 0,
// so step 4 is the next to make.
void Journal::stepMade(const std::string& saleId, int step) {
    std::lock_guard lock(mutex_);
    Statement update(db_, "UPDATE sales SET next_step = ?, in_flight = 0,"
                          " updated = strftime('%Y-%m-%dT%H:%M:%fZ','now') WHERE sale_id = ?");
    update.bind(1, std::int64_t{step + 1}).bind(2, saleId).step();
    expectOneRow("a step made", saleId);
}

void Journal::note(const std::string& saleId, int step, const std::string& what) {
    std::lock_guard lock(mutex_);
    // Only adds a line; the sale's own row, including its updated time, stays as it was.
    Statement insert(db_, "INSERT INTO notes (sale_id, step, what) VALUES (?,?,?)");
    insert.bind(1, saleId).bind(2, std::int64_t{step}).bind(3, what).step();
}

void Journal::finish(const std::string& saleId, const std::string& state,
                     const std::string& answer) {
    std::lock_guard lock(mutex_);
    // State and answer change together, so no reader sees an outcome without its answer. next_step
    // is kept and still shows how far the sale got.
    Statement update(db_, "UPDATE sales SET state = ?, answer = ?, in_flight = 0,"
                          " updated = strftime('%Y-%m-%dT%H:%M:%fZ','now') WHERE sale_id = ?");
    update.bind(1, state).bind(2, answer).bind(3, saleId).step();
    expectOneRow("the outcome", saleId);
}

// The limit is bound at position 2, so a query must write it as ?2 even when it has no ?1; a bare
// ? would be position 1. Empty text leaves ?1 unbound, that is NULL, which equals no sale id. The
// lock is taken here, so callers must not already hold mutex_.
std::vector<SaleRecord> Journal::select(const char* sql, const std::string& text, int number) {
    std::lock_guard lock(mutex_);
    Statement query(db_, sql);
    if (!text.empty()) {
        query.bind(1, text);
    }
    query.bind(2, std::int64_t{number});
    std::vector<SaleRecord> records;
    while (query.step()) {
        records.push_back(recordOf(query));
    }
    return records;
}

// Only running sales, oldest first; queued ones are not finished either, but come separately from
// queued().
std::vector<SaleRecord> Journal::unfinished() {
    return select((std::string("SELECT ") + kColumns +
                   " FROM sales WHERE state = 'running' ORDER BY seq"
                   " LIMIT ?2")
                      .c_str(),
                  {}, 1'000'000);
}

std::vector<SaleRecord> Journal::queued() {
    return select((std::string("SELECT ") + kColumns +
                   " FROM sales WHERE state = 'queued' ORDER BY seq"
                   " LIMIT ?2")
                      .c_str(),
                  {}, 1'000'000);
}

// Newest by claim, not by last change: an old sale that finishes now does not move up.
std::vector<SaleRecord> Journal::latest(int count) {
    return select(
        (std::string("SELECT ") + kColumns + " FROM sales ORDER BY seq DESC LIMIT ?2").c_str(), {},
        count);
}

std::vector<std::string> Journal::notes(const std::string& saleId) {
    std::lock_guard lock(mutex_);
    Statement query(db_, "SELECT what FROM notes WHERE sale_id = ? ORDER BY seq");
    query.bind(1, saleId);
    std::vector<std::string> lines;
    while (query.step()) {
        lines.push_back(query.text(0));
    }
    return lines;
}

} // namespace dravlin::serve
