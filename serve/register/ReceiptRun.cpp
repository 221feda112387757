#include "ReceiptRun.h"

#include "Cp1250Text.h"
#include "Errors.h"

namespace dravlin::serve {

namespace {

// Proven not made, a step may go again; a line that keeps failing ends the receipt.
constexpr int kTries = 3;
constexpr int kCancels = 3;

const char* stepName(ReceiptStep::Kind kind) {
    switch (kind) {
    case ReceiptStep::Kind::Sale:
        return "sale";
    case ReceiptStep::Kind::Void:
        return "void";
    case ReceiptStep::Kind::Payment:
        break;
    }
    return "payment";
}

const char* outcomeName(Settlement::Outcome outcome) {
    switch (outcome) {
    case Settlement::Outcome::Done:
        return "done";
    case Settlement::Outcome::Refused:
        return "refused";
    case Settlement::Outcome::NotDone:
        return "not made";
    case Settlement::Outcome::Unknown:
        break;
    }
    return "unknown";
}

} // namespace

Answer receiptAnswer(const std::string& saleId, int registerNumber, const std::string& outcome,
                     std::int64_t total, const nlohmann::json& error) {
    Answer answer;
    answer.status = outcome == sale::kDone ? 200 : outcome == sale::kRefused ? 422 : 502;
    answer.body = {{"saleId", saleId},
                   {"register", registerNumber},
                   {"outcome", outcome},
                   {"total", amountJson(total)}};
    if (!error.is_null()) {
        answer.body["error"] = error;
    }
    return answer;
}

ReceiptRun::ReceiptRun(EcrSession& session, Journal& journal, ReceiptPlan plan, int registerNumber)
    : session_(session), journal_(journal), plan_(std::move(plan)),
      registerNumber_(registerNumber) {}

void ReceiptRun::note(std::size_t step, const std::string& what) {
    journal_.note(plan_.saleId, static_cast<int>(step), what);
}

Answer ReceiptRun::start() {
    // The session's own understood exchanges tell where the last receipt left the register; only
    // when that track is lost is the register asked, twice alike.
    std::optional<ReceiptView> view = session_.trackedReceipt();
    std::optional<std::int64_t> turnover = session_.knownTurnover();
    if (view && !view->open && turnover && !registerAnswers()) {
        // Switched off or unplugged since the last customer: said before any byte of this
        // receipt, so the answer can still be that nothing was sent.
        journal_.withdraw(plan_.saleId);
        Answer answer = failure(503, "link", kErrorTimeout,
                                "the register did not answer; nothing of the receipt was sent");
        answer.retryAfter = 5;
        return answer;
    }
    if (!view || view->open || !turnover || session_.trackedReceipt() != view) {
        view = SettledReceipt(session_).agreedReceipt();
        turnover.reset();
    }
    if (!view) {
        journal_.withdraw(plan_.saleId);
        Answer answer = failure(503, "link", kErrorTimeout,
                                "the register did not answer; nothing of the receipt was sent");
        answer.retryAfter = 5;
        return answer;
    }
    if (view->open) {
        // Lines of it are nobody's here: selling into it would print them on this receipt.
        journal_.withdraw(plan_.saleId);
        return failure(409, "register", 0,
                       "a receipt this service did not start is open on the register (subtotal " +
                           amountJson(view->total)["text"].get<std::string>() +
                           "); nothing was sent. Close or cancel it first.");
    }
    if (!turnover) {
        turnover = SettledReceipt(session_).agreedTurnover();
    }
    if (!turnover) {
        journal_.withdraw(plan_.saleId);
        Answer answer = failure(503, "link", kErrorTimeout,
                                "the register's totals could not be read; nothing of the receipt "
                                "was sent");
        answer.retryAfter = 5;
        return answer;
    }
    turnoverBefore_ = *turnover;
    session_.setReceiptDefaults({}, plan_.cashier);
    journal_.start(plan_.saleId, turnoverBefore_);
    return runGuarded(0);
}

bool ReceiptRun::registerAnswers() {
    try {
        session_.subtotal();
        return session_.lastReplyUnderstood();
    } catch (const CommError& error) {
        // A reply that came but was spoilt shows the register is there; the agreeing reads
        // after this settle where it stands.
        return error.code == kErrorSync || error.code == kErrorChecksum;
    } catch (const ECRStringError&) {
        return true; // a reply too short to read: the register is there
    }
}

Answer ReceiptRun::runGuarded(std::size_t step) {
    try {
        return runFrom(step);
    } catch (const JournalError& error) {
        return journalFailed(error);
    }
}

// The journal took no more writes half-way (a full disk): an open receipt goes, so the register
// is not left holding it, and what the journal still says lets a retry of the same sale id
// settle it once the journal is writable again.
Answer ReceiptRun::journalFailed(const JournalError& error) {
    bool cancelSent = false;
    const std::string state = !closeOpenReceipt([] {}, cancelSent)
                                  ? "the register did not show its receipt closed; cancel it there"
                              : cancelSent ? "the open receipt was cancelled"
                                           : "no receipt is open on the register";
    Answer answer = failure(500, "journal", 0,
                            error.text + "; " + state +
                                ". Retry the same sale id once the journal can be written: its "
                                "answer will then say what the register made");
    answer.body["saleId"] = plan_.saleId;
    return answer;
}

Answer ReceiptRun::resume(const SaleRecord& record) {
    turnoverBefore_ = record.turnoverBefore.value_or(0);
    session_.setReceiptDefaults({}, plan_.cashier);
    const std::size_t step = static_cast<std::size_t>(record.nextStep);
    const std::optional<ReceiptView> view = SettledReceipt(session_).agreedReceipt();
    if (step >= plan_.steps.size()) {
        // Killed between its last step and the outcome's record: every step is known made.
        return end(sale::kDone, std::nullopt);
    }
    if (!view) {
        return unsettledSale(plan_.saleId, "the register did not answer");
    }
    const ReceiptStep& next = plan_.steps[step];
    const bool payment = next.kind == ReceiptStep::Kind::Payment;
    const ReceiptView before{step > 0, plan_.totalBefore(step)};
    note(step, std::string("service restarted: register ") +
                   (view->open ? "open at " + std::to_string(view->total) : "closed") +
                   (record.inFlight ? ", step in flight" : ""));
    if (view->open) {
        if (*view == ReceiptView{true, before.total} &&
            (!record.inFlight || payment || next.amount() != 0)) {
            // A payment left it open; a line in flight did not move the subtotal.
            return runGuarded(step);
        }
        if (record.inFlight && !payment && next.amount() != 0 &&
            *view == ReceiptView{true, before.total + next.amount()}) {
            journal_.stepMade(plan_.saleId, static_cast<int>(step));
            note(step, "made, as the subtotal shows");
            return runGuarded(step + 1);
        }
        return cancelAndEnd(step, {"unknown", 0,
                                   "the receipt on the register is not the one "
                                   "the journal expects"});
    }
    if (step == 0) {
        // Nothing of it is open: no line reached a receipt that is still there, none was paid.
        return runGuarded(0);
    }
    return cancelAndEnd(step, {"link", kErrorReadingPort,
                               "the receipt was closed on the register before its payment"});
}

bool ReceiptRun::receiptAsExpected(std::size_t step) {
    const ReceiptView expected{true, plan_.totalBefore(step)};
    if (session_.trackedReceipt() == expected) {
        return true;
    }
    return SettledReceipt(session_).agreedReceipt() == expected;
}

Settlement ReceiptRun::send(std::size_t step) {
    const ReceiptStep& s = plan_.steps[step];
    SettledReceipt receipt(session_);
    try {
        switch (s.kind) {
        case ReceiptStep::Kind::Sale:
            return receipt.sell(s.name, s.price, s.quantity, s.rate, s.unit);
        case ReceiptStep::Kind::Void:
            return receipt.voidLine(s.name, s.price, s.quantity);
        case ReceiptStep::Kind::Payment:
            return receipt.pay(s.cash, s.check, s.card);
        }
    } catch (const CommError& error) {
        // The opening before the first line failed; the line itself was never sent.
        Settlement result;
        result.outcome = Settlement::Outcome::NotDone;
        result.cause = error;
        session_.forgetReceipt();
        return result;
    } catch (const ECRStringError&) {
        Settlement result;
        result.outcome = Settlement::Outcome::NotDone;
        result.cause = CommError{kErrorSync};
        session_.forgetReceipt();
        return result;
    }
    return {};
}

Answer ReceiptRun::runFrom(std::size_t step) {
    for (; step < plan_.steps.size(); ++step) {
        // A receipt lost behind the service's back (a power loss cancels it) must not be filled
        // again from a later line: the next line would open a new receipt without the earlier.
        if (step > 0 && !receiptAsExpected(step)) {
            return cancelAndEnd(step, {"link", kErrorReadingPort,
                                       "the receipt on the register is not as this service "
                                       "left it"});
        }
        Settlement result;
        for (int attempt = 1; attempt <= kTries; ++attempt) {
            journal_.stepSending(plan_.saleId, static_cast<int>(step));
            result = send(step);
            std::string what =
                std::string(stepName(plan_.steps[step].kind)) + ": " + outcomeName(result.outcome);
            if (result.outcome == Settlement::Outcome::Refused) {
                what += " (status " + std::to_string(result.status) + ")";
            } else if (result.cause.code != 0) {
                what += " (link error " + std::to_string(result.cause.code) + ")";
            }
            note(step, what);
            if (result.outcome != Settlement::Outcome::NotDone) {
                break;
            }
            if (step > 0 && !receiptAsExpected(step)) {
                break;
            }
        }
        switch (result.outcome) {
        case Settlement::Outcome::Done:
            journal_.stepMade(plan_.saleId, static_cast<int>(step));
            break;
        case Settlement::Outcome::Refused:
            if ((step > 0 || result.status == status::kNoTransaction) && !receiptAsExpected(step)) {
                // Refused because the receipt is gone (a power loss, or a cancel at the
                // register): nothing was wrong with the request, and none of it was paid.
                return cancelAndEnd(step, {"lost", result.status,
                                           "the register lost the open receipt (a power loss, or "
                                           "a cancel at the register): " +
                                               refusalText(result.status)});
            }
            return cancelAndEnd(step, {"refused", result.status, refusalText(result.status)});
        case Settlement::Outcome::NotDone:
            return cancelAndEnd(step, {"link", result.cause.code,
                                       linkText(result.cause.code, result.cause.detail)});
        case Settlement::Outcome::Unknown:
            return cancelAndEnd(step,
                                {"unknown", result.cause.code,
                                 "the register could not tell whether the " +
                                     std::string(stepName(plan_.steps[step].kind)) + " was made; " +
                                     linkText(result.cause.code, result.cause.detail)});
        }
    }
    return end(sale::kDone, std::nullopt);
}

bool ReceiptRun::closeOpenReceipt(const std::function<void()>& onCancel, bool& cancelSent) {
    cancelSent = false;
    for (int attempt = 0; attempt < kCancels; ++attempt) {
        const std::optional<ReceiptView> view = SettledReceipt(session_).agreedReceipt();
        if (!view) {
            continue;
        }
        if (!view->open) {
            return true;
        }
        try {
            session_.cancelReceipt();
        } catch (const CommError&) {
        } catch (const ECRStringError&) {
        }
        cancelSent = true;
        onCancel();
    }
    return false;
}

// Ends a receipt that will not be made as asked: whatever of it is open goes, and the register
// tells whether anything of it was paid.
Answer ReceiptRun::cancelAndEnd(std::size_t step, const StepEnd& why) {
    const bool payment = plan_.steps[step].kind == ReceiptStep::Kind::Payment;
    bool cancelSent = false;
    if (closeOpenReceipt([this, step] { note(step, "cancel sent"); }, cancelSent)) {
        const std::optional<std::int64_t> turnover = SettledReceipt(session_).agreedTurnover();
        if (turnover == turnoverBefore_) {
            return end(why.kind == "refused" ? sale::kRefused : sale::kNotDone, why);
        }
        if (payment && turnover == turnoverBefore_ + plan_.total()) {
            note(step, "paid, as the turnover shows");
            return end(sale::kDone, std::nullopt);
        }
    }
    return end(sale::kUnknown, StepEnd{why.kind == "refused" ? "unknown" : why.kind, why.code,
                                       why.text + "; whether the receipt was made is not known: "
                                                  "look at the register's paper roll"});
}

Answer ReceiptRun::end(const std::string& state, const std::optional<StepEnd>& why) {
    nlohmann::json error;
    if (why) {
        error = {{"kind", state == sale::kUnknown ? std::string("unknown") : why->kind},
                 {"code", why->code},
                 {"text", why->text}};
    }
    Answer answer = receiptAnswer(plan_.saleId, registerNumber_, state, plan_.total(), error);
    journal_.finish(plan_.saleId, state, answer.body.dump());
    return answer;
}

} // namespace dravlin::serve
