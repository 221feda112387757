#pragma once

#include "ArticleDatabase.h"
#include "FiscalMemory.h"
#include "Logo.h"
#include "MemoryAreas.h"
#include "PaperRoll.h"
#include "Receipt.h"
#include "RegisterClock.h"
#include "RegisterSetup.h"
#include "Totalizers.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dravlin::sim {

struct RegisterSettings {
    // How long printing a daily, periodic or interim report keeps the register busy.
    int reportBusyMs = 0;
    std::size_t articleCapacity = ArticleDatabase::kDefaultCapacity;
    // The host's local time as civil seconds; empty means the real one.
    RegisterClock::HostTime hostTime;
};

// A reply payload and how long the register stays busy before it may send it.
struct Answer {
    std::string payload;
    int busyMs = 0;
};

// The register: it takes a request payload (code and parameters, without the frame) and gives the
// reply payload a real register would send, changing its state and printing on its paper roll.
class RegisterModel {
public:
    static constexpr std::size_t kMaxDisplayText = 20;
    static constexpr std::int64_t kMaxPrice = 99'999'999;    // 999,999.99
    static constexpr std::int64_t kMaxQuantity = 99'999'999; // 99,999.999

    explicit RegisterModel(RegisterSettings settings = {});

    Answer answer(const std::string& request);
    std::string handle(const std::string& request) { return answer(request).payload; }

    void setReportBusyMs(int ms) { settings_.reportBusyMs = ms; }
    int reportBusyMs() const { return settings_.reportBusyMs; }
    // Power lost and back: what a fiscal register does when it starts again. An open receipt is
    // cancelled and its cancellation printed (its lines never reach the totalizers); an open info
    // print is ended. Articles, totals, fiscal memory, setup and the clock are kept.
    void restart();
    std::size_t restarts() const { return restarts_; }

    // Programs count generated articles (as far as the memory takes them).
    void preloadArticles(std::size_t count);

    PaperRoll& roll() { return roll_; }
    const ArticleDatabase& articles() const { return articles_; }
    const Totalizers& totalizers() const { return totals_; }
    const FiscalMemory& fiscalMemory() const { return fiscal_; }
    const RegisterSetup& setup() const { return setup_; }
    const RegisterClock& clock() const { return clock_; }
    const Logo& logo() const { return logo_; }
    const std::array<std::string, 2>& display() const { return display_; }
    const Receipt* openReceipt() const { return receipt_ ? &*receipt_ : nullptr; }
    bool infoPrintOpen() const { return infoOpen_; }
    // The bytes of memory area 0..3 (empty for other numbers); valid until the next command.
    const Bytes& memoryArea(int area) const;

private:
    using Handler = std::string (RegisterModel::*)(const std::string& params);
    struct Command {
        const char* code;
        Handler handler;
    };
    static const std::vector<Command>& commands();

    std::string accept(const std::string& data = {}) const;
    std::string refuse(int status) const;
    void changed() { ++version_; }
    bool dateBeforeLastReport(const DateTime& time) const;
    void endInfoPrintIfOpen();

    // configuration
    std::string readClock(const std::string& params);
    std::string writeClock(const std::string& params);
    std::string shiftClockHour(const std::string& params);
    std::string readTaxRates(const std::string& params);
    std::string writeTaxRates(const std::string& params);
    std::string readHeader(const std::string& params);
    std::string writeHeader(const std::string& params);
    std::string readAdvertLines(const std::string& params);
    std::string writeAdvertLines(const std::string& params);
    std::string writeFiscalMemoryId(const std::string& params);
    std::string fiscalize(const std::string& params);
    // reports, totalizers, display, info print
    std::string printDailyReport(const std::string& params);
    std::string printPeriodicReport(const std::string& params);
    std::string printInterimReport(const std::string& params);
    std::string readTotalizers(const std::string& params);
    std::string showOnDisplay(const std::string& params);
    std::string printInfoLine(const std::string& params);
    std::string endInfoPrint(const std::string& params);
    // receipts
    std::string openReceiptCommand(const std::string& params);
    std::string sellLine(const std::string& params);
    std::string voidLine(const std::string& params);
    std::string subtotal(const std::string& params);
    std::string payReceipt(const std::string& params);
    std::string cancelReceipt(const std::string& params);
    // articles
    std::string deleteAllArticles(const std::string& params);
    std::string deleteArticle(const std::string& params);
    std::string writeArticle(const std::string& params);
    std::string readArticle(const std::string& params);
    // device
    std::string readPrintOption(const std::string& params);
    std::string writePrintOption(const std::string& params);
    std::string sendLogoRow(const std::string& params);
    std::string closeLogo(const std::string& params);
    std::string readMemory(const std::string& params);

    RegisterSettings settings_;
    RegisterClock clock_;
    RegisterSetup setup_;
    FiscalMemory fiscal_;
    Totalizers totals_;
    ArticleDatabase articles_;
    Logo logo_;
    PaperRoll roll_;
    std::array<std::string, 2> display_;
    std::optional<Receipt> receipt_;
    int receiptCounter_ = 0;
    bool infoOpen_ = false;
    std::size_t restarts_ = 0;

    // The command being answered and what it costs in time.
    std::string code_;
    int busyMs_ = 0;

    // Built memory areas are kept until the state changes, so a dump of a large area in 128-byte
    // chunks does not rebuild the area for every chunk.
    std::uint64_t version_ = 0;
    mutable std::array<std::optional<std::pair<std::uint64_t, Bytes>>, kMemoryAreaCount> areas_;
};

} // namespace dravlin::sim
