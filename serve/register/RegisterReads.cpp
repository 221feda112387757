/*
 * Both reads hold the process-wide line lock until SettledReceipt has its agreed result;
 * std::mutex is not recursive, so a caller must not already hold it.
 */
#include "RegisterReads.h"

#include "SettledReceipt.h"

namespace dravlin::serve {

std::mutex& lineLock() {
    static std::mutex lock;
    return lock;
}

std::optional<ReceiptView> agreedReceipt(EcrSession& session) {
    std::lock_guard line(lineLock());
    return SettledReceipt(session).agreedReceipt();
}

std::optional<std::int64_t> agreedTurnover(EcrSession& session) {
    std::lock_guard line(lineLock());
    return SettledReceipt(session).agreedTurnover();
}

} // namespace dravlin::serve
