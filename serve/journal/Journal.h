#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace dravlin::serve {

// What became of a receipt as the journal keeps it.
namespace sale {
constexpr const char* kQueued = "queued";    // accepted, nothing of it sent yet
constexpr const char* kRunning = "running";  // its bytes may have reached the register
constexpr const char* kDone = "done";        // made and paid
constexpr const char* kNotDone = "not_done"; // the register shows it was not made
constexpr const char* kRefused = "refused";  // the register refused a step; not made
constexpr const char* kUnknown = "unknown";  // the register could not tell
} // namespace sale

struct SaleRecord {
    std::string saleId;
    int registerNumber = 0;
    std::string request; // the canonical request
    std::string state;
    int nextStep = 0;      // the first step not known to be made
    bool inFlight = false; // nextStep may have reached the register
    std::optional<std::int64_t> turnoverBefore;
    std::string answer; // the JSON answer once finished
    std::string created;
    std::string updated;

    bool finished() const;
};

struct JournalError {
    std::string text;
};

// The service's promise on disk: a SQLite file written, and synced, before any byte of a receipt
// goes to the register, and after each step, so that a service killed at any point knows at its
// next start which receipts may be on the register and how far each got. All values go in as
// bound parameters. Safe to use from many threads.
class Journal {
public:
    // $XDG_DATA_HOME/dravlin/serve-journal.sqlite, else ~/.local/share/dravlin/...; empty when
    // neither folder is known.
    static std::string defaultFile();

    // Opens or makes the file (and its folder, private to the user), locked to this process
    // until it is destroyed. Refuses a file another service holds, one the database's own check
    // finds damaged (left untouched), and one that cannot be written.
    // @throws JournalError
    explicit Journal(const std::string& file);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    enum class Claim { New, Same, Other };
    // Takes the sale id for this request, or tells what the journal already holds under it.
    Claim claim(const std::string& saleId, int registerNumber, const std::string& request,
                SaleRecord& existing);
    std::optional<SaleRecord> find(const std::string& saleId);

    // A receipt never started leaves no trace: its sale id is free again.
    void withdraw(const std::string& saleId);
    void start(const std::string& saleId, std::int64_t turnoverBefore);
    // Before step k is sent, and after it is known made.
    void stepSending(const std::string& saleId, int step);
    void stepMade(const std::string& saleId, int step);
    // One line of the receipt's history: each step's outcome as it came.
    void note(const std::string& saleId, int step, const std::string& what);
    void finish(const std::string& saleId, const std::string& state, const std::string& answer);

    // Receipts whose bytes may be on the register with no outcome recorded, oldest first.
    std::vector<SaleRecord> unfinished();
    // Receipts accepted but never started (a service that died with them queued).
    std::vector<SaleRecord> queued();
    // The newest receipts first.
    std::vector<SaleRecord> latest(int count);
    // Each step's outcome, oldest first.
    std::vector<std::string> notes(const std::string& saleId);

private:
    void lockFile();
    void open();
    void close();
    std::string integrityVerdict();
    // An update of a row the journal must hold: none changed is a fault, never silent.
    void expectOneRow(const char* what, const std::string& saleId);
    void exec(const char* sql);
    std::vector<SaleRecord> select(const char* sql, const std::string& text, int number);

    std::string file_;
    int lockFd_ = -1;
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

} // namespace dravlin::serve
