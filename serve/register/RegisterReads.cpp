#include "RegisterReads.h"

#include "Errors.h"
#include "StatusCodes.h"

#include <array>
#include <vector>

namespace dravlin::serve {

namespace {
constexpr int kReads = 6;
} // namespace

std::mutex& lineLock() {
    static std::mutex lock;
    return lock;
}

std::optional<ReceiptView> agreedReceipt(EcrSession& session) {
    std::vector<ReceiptView> seen;
    for (int read = 0; read < kReads; ++read) {
        std::optional<ReceiptView> view;
        try {
            std::lock_guard line(lineLock());
            const std::int32_t total = session.subtotal();
            if (session.lastReplyUnderstood() && lastStatus() == 0) {
                view = ReceiptView{true, total};
            } else if (session.lastReplyUnderstood() && lastStatus() == status::kNoTransaction) {
                view = ReceiptView{false, 0};
            }
        } catch (const CommError&) {
        } catch (const ECRStringError&) {
        }
        if (!view) {
            continue;
        }
        for (const ReceiptView& earlier : seen) {
            if (earlier == *view) {
                return view;
            }
        }
        seen.push_back(*view);
    }
    session.forgetReceipt();
    return std::nullopt;
}

std::optional<std::int64_t> agreedTurnover(EcrSession& session) {
    std::vector<std::int64_t> seen;
    std::array<std::string, 13> totals;
    for (int read = 0; read < kReads; ++read) {
        std::optional<std::int64_t> turnover;
        try {
            std::lock_guard line(lineLock());
            session.readTotalizers(totals);
            turnover = session.knownTurnover();
        } catch (const CommError&) {
        } catch (const ECRStringError&) {
        }
        if (!turnover) {
            continue;
        }
        for (const std::int64_t earlier : seen) {
            if (earlier == *turnover) {
                session.setKnownTurnover(turnover);
                return turnover;
            }
        }
        seen.push_back(*turnover);
    }
    session.setKnownTurnover(std::nullopt);
    return std::nullopt;
}

} // namespace dravlin::serve
