#pragma once

#include "Answer.h"
#include "EcrSession.h"
#include "Journal.h"
#include "ReceiptPlan.h"
#include "SettledReceipt.h"

#include <functional>
#include <optional>

namespace dravlin::serve {

using ReceiptView = ReceiptCommands::ReceiptState;

// Makes one whole receipt on a register, exactly once, with the journal as its memory.
//
// Before the first byte of the receipt the journal holds the request, and the register's
// turnover is read and kept: only a payment moves it, so it tells later whether this receipt was
// paid. Each step (sale line, void, payment) is marked in the journal as on its way before it
// is sent and as made once it is known made. A spoilt reply is settled by asking the register
// (SettledReceipt). A step the register refuses, or whose outcome stays unknown, ends the
// receipt: the open receipt is cancelled, and the register is asked once more: closed with the
// turnover where it was is "not made" (the cancelled receipt prints as void, not fiscal).
//
// After the service died, resume() takes the journal's record and the register's word: the
// receipt still open at the subtotal the journal expects goes on from the step in flight (or
// the one after it, when the subtotal shows it made); closed and paid by its total is done;
// closed with the turnover unmoved is not made; anything else is cancelled as above, and what
// the register cannot prove is "unknown", never done.
class ReceiptRun {
public:
    ReceiptRun(EcrSession& session, Journal& journal, ReceiptPlan plan, int registerNumber);

    // A receipt whose journal record is queued. A run that sent nothing of the receipt (the
    // register silent, or a receipt open there that is not ours) withdraws the record: the sale
    // id is free again, and the answer says why.
    Answer start();
    // A receipt the journal holds as running. When the register cannot be asked, the record
    // stays running and the answer says so (503): the next try settles it.
    Answer resume(const SaleRecord& record);

private:
    struct StepEnd {
        std::string kind; // "refused", "lost", "link", "unknown"
        int code = 0;
        std::string text;
    };

    Answer runFrom(std::size_t step);
    Answer runGuarded(std::size_t step);
    Answer journalFailed(const JournalError& error);
    // One read before the first byte of a receipt: false when the register gave no reply.
    bool registerAnswers();
    Answer cancelAndEnd(std::size_t step, const StepEnd& why);
    // Cancels what of a receipt is open until the register's agreeing reads show none open:
    // false when they never did within kCancels reads. onCancel runs after each cancel sent.
    bool closeOpenReceipt(const std::function<void()>& onCancel, bool& cancelSent);
    Answer end(const std::string& state, const std::optional<StepEnd>& why);
    Settlement send(std::size_t step);
    bool receiptAsExpected(std::size_t step);
    void note(std::size_t step, const std::string& what);

    EcrSession& session_;
    Journal& journal_;
    ReceiptPlan plan_;
    int registerNumber_;
    std::int64_t turnoverBefore_ = 0;
};

// The answer to a receipt as it ended: done 200, refused 422, not made or unknown 502; the body
// has saleId, register, outcome, total, and error when not done.
Answer receiptAnswer(const std::string& saleId, int registerNumber, const std::string& outcome,
                     std::int64_t total, const nlohmann::json& error);

} // namespace dravlin::serve
