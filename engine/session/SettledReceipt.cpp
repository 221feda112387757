#include "SettledReceipt.h"

#include "StatusCodes.h"

#include <array>
#include <vector>

namespace dravlin {

std::optional<SettledReceipt::ReceiptView> SettledReceipt::readOnce() {
    for (int asked = 0; asked < kAsks; ++asked) {
        try {
            const std::int32_t total = session_.subtotal();
            if (session_.lastStatus() == 0) {
                return ReceiptView{true, total};
            }
            if (session_.lastStatus() == status::kNoTransaction) {
                return ReceiptView{false, 0};
            }
            // Any other refusal tells nothing about the receipt.
        } catch (const CommError&) {
        } catch (const ECRStringError&) {
        }
    }
    return std::nullopt;
}

// One read decides nothing: an error the checksum cannot see may change a digit.
std::optional<SettledReceipt::ReceiptView> SettledReceipt::agreedReceipt() {
    std::vector<ReceiptView> seen;
    for (int asked = 0; asked < kAsks; ++asked) {
        try {
            const std::int32_t total = session_.subtotal();
            std::optional<ReceiptView> view;
            if (session_.lastStatus() == 0) {
                view = ReceiptView{true, total};
            } else if (session_.lastStatus() == status::kNoTransaction) {
                view = ReceiptView{false, 0};
            }
            if (view) {
                for (const ReceiptView& earlier : seen) {
                    if (earlier == *view) {
                        return view;
                    }
                }
                seen.push_back(*view);
            }
        } catch (const CommError&) {
        } catch (const ECRStringError&) {
        }
    }
    session_.forgetReceipt();
    return std::nullopt;
}

std::optional<SettledReceipt::ReceiptView> SettledReceipt::viewBefore() {
    if (auto known = session_.trackedReceipt()) {
        return known;
    }
    return readOnce();
}

std::optional<ReceiptCommands::ReceiptState> SettledReceipt::receiptNow() {
    if (auto known = session_.trackedReceipt(); known && !known->open) {
        return known;
    }
    return readOnce();
}

std::optional<std::int64_t> SettledReceipt::turnoverOnce() {
    std::array<std::string, 13> totals;
    for (int asked = 0; asked < kAsks; ++asked) {
        try {
            session_.readTotalizers(totals);
            if (auto turnover = session_.knownTurnover()) {
                return turnover;
            }
        } catch (const CommError&) {
        } catch (const ECRStringError&) {
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> SettledReceipt::agreedTurnover() {
    std::optional<std::int64_t> earlier;
    for (int asked = 0; asked < kAsks; ++asked) {
        const std::optional<std::int64_t> now = turnoverOnce();
        if (!now) {
            break;
        }
        if (now == earlier) {
            return now;
        }
        earlier = now;
    }
    session_.setKnownTurnover(std::nullopt);
    return std::nullopt;
}

// A line moves the subtotal by its amount, and needs an open receipt. One of amount 0.00 (after
// the register's rounding) leaves the subtotal as it was whether made or not, so the subtotal
// cannot prove it either way: `before` is given for it, which leaves it unknown.
std::optional<SettledReceipt::ReceiptView>
SettledReceipt::afterLine(const std::optional<ReceiptView>& before, std::int64_t amount) {
    if (!before || !before->open) {
        return std::nullopt;
    }
    return ReceiptView{true, before->total + amount};
}

// An outcome left unknown leaves the session knowing nothing of the receipt.
Settlement SettledReceipt::ended(Settlement result) {
    if (result.outcome == Settlement::Outcome::Unknown) {
        session_.forgetReceipt();
    }
    return result;
}

// Runs the command; a spoilt reply is settled by comparing the register's receipt, as two reads
// agree on it, with `before` (not made) and `ifDone` (made; empty when the command cannot succeed
// from `before`, as a line without an open receipt). When `ifDone` equals `before`, or there is
// no view before, or the register shows neither, the outcome is unknown.
template <typename Command>
Settlement SettledReceipt::settle(Command&& command, const std::optional<ReceiptView>& before,
                                  const std::optional<ReceiptView>& ifDone) {
    Settlement result;
    try {
        command();
        if (session_.lastReplyUnderstood()) {
            result.status = session_.lastStatus();
            result.outcome =
                result.status == 0 ? Settlement::Outcome::Done : Settlement::Outcome::Refused;
            return result;
        }
        result.cause = CommError{kErrorSync};
    } catch (const CommError& e) {
        result.cause = e;
    } catch (const ECRStringError&) {
        result.cause = CommError{kErrorSync};
    }
    if (!session_.requestMayHaveLeft()) {
        result.outcome = Settlement::Outcome::NotDone;
        return result;
    }
    result.asked = true;
    result.outcome = Settlement::Outcome::Unknown;
    const std::optional<ReceiptView> after = agreedReceipt();
    if (!before || !after || (ifDone && *ifDone == *before)) {
        return result;
    }
    if (*after == *before) {
        result.outcome = Settlement::Outcome::NotDone;
    } else if (ifDone && *after == *ifDone) {
        result.outcome = Settlement::Outcome::Done;
    }
    return result;
}

Settlement SettledReceipt::sell(const std::string& name, std::int32_t price, std::int32_t quantity,
                                std::int32_t taxRate, std::int32_t unit) {
    ReceiptCommands::checkSaleLine(name, price, quantity, taxRate, unit);
    std::optional<ReceiptView> before = viewBefore();
    // An opening whose reply was spoilt may not have been made: the register, asked, tells.
    for (int opening = 0; opening < 2; ++opening) {
        const bool closed = before ? !before->open : !session_.receiptOpen();
        if (!closed) {
            break;
        }
        session_.openReceipt({}, {});
        before = viewBefore();
    }
    Settlement result =
        settle([&] { session_.sellLine(name, price, quantity, taxRate, unit); }, before,
               afterLine(before, ReceiptCommands::lineAmount(price, quantity)));
    if (result.asked && result.outcome == Settlement::Outcome::Done) {
        // As if the reply had come: the last status is this command's, not the subtotal read's.
        session_.statusReporter().report(0);
    }
    return ended(result);
}

Settlement SettledReceipt::voidLine(const std::string& name, std::int32_t price,
                                    std::int32_t quantity) {
    // Checked as a sale line would be: the void line carries the same name field.
    ReceiptCommands::checkSaleLine(name, price, quantity, 0, 0);
    const auto before = viewBefore();
    Settlement result = settle([&] { session_.voidLine(name, price, quantity); }, before,
                               afterLine(before, -ReceiptCommands::lineAmount(price, quantity)));
    if (result.asked && result.outcome == Settlement::Outcome::Done) {
        session_.statusReporter().report(0);
    }
    return ended(result);
}

// A payment is made only on a receipt known open just before it, and shows as that receipt closed
// and the turnover moved by its total. A receipt found closed with the turnover where it was went
// without a payment (cancelled behind the session, as a power loss does).
Settlement SettledReceipt::pay(std::int32_t cash, std::int32_t check, std::int32_t card) {
    const auto before = viewBefore();
    std::optional<ReceiptView> ifDone;
    std::optional<std::int64_t> turnoverBefore;
    if (before && before->open) {
        ifDone = ReceiptView{false, 0};
        turnoverBefore = session_.knownTurnover();
        if (!turnoverBefore) {
            turnoverBefore = turnoverOnce();
        }
    }
    Settlement result = settle([&] { session_.payReceipt(cash, check, card); }, before, ifDone);
    if (result.asked) {
        session_.setKnownTurnover(std::nullopt);
    }
    if (result.asked && result.outcome == Settlement::Outcome::Done) {
        const std::optional<std::int64_t> turnover = agreedTurnover();
        if (turnover && turnoverBefore && *turnover == *turnoverBefore + before->total) {
            session_.setKnownTurnover(turnover);
            session_.statusReporter().report(0);
        } else if (turnover && turnoverBefore && *turnover == *turnoverBefore) {
            session_.setKnownTurnover(turnover);
            result.outcome = Settlement::Outcome::NotDone;
        } else {
            result.outcome = Settlement::Outcome::Unknown;
        }
    }
    return ended(result);
}

} // namespace dravlin
