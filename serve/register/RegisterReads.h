#pragma once

#include "EcrSession.h"

#include <cstdint>
#include <mutex>
#include <optional>

namespace dravlin::serve {

// The engine keeps the register's last status once per process, so two registers' exchanges
// must not overlap: every call that talks to a register holds this lock from its request to the
// reading of its status.
std::mutex& lineLock();

using ReceiptView = ReceiptCommands::ReceiptState;

// The engine's agreeing reads of the receipt and the turnover, under the line lock.
std::optional<ReceiptView> agreedReceipt(EcrSession& session);
std::optional<std::int64_t> agreedTurnover(EcrSession& session);

} // namespace dravlin::serve
