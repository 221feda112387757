#include "SettledReceipt.h"

#include "StatusCodes.h"

namespace dravlin {

std::optional<SettledReceipt::ReceiptView> SettledReceipt::knownView() const {
    if (const auto total = session_.knownTotal(); total && session_.receiptOpen()) {
        return ReceiptView{true, *total};
    }
    return std::nullopt;
}

std::optional<SettledReceipt::ReceiptView> SettledReceipt::ask() {
    for (int asked = 0; asked < kAsks; ++asked) {
        try {
            const std::int32_t total = session_.subtotal();
            if (lastStatus() == 0) {
                return ReceiptView{true, total};
            }
            if (lastStatus() == status::kNoTransaction) {
                return ReceiptView{false, 0};
            }
            // Any other refusal tells nothing about the receipt.
        } catch (const CommError&) {
        } catch (const ECRStringError&) {
        }
    }
    return std::nullopt;
}

// Known from the replies on a clean line; read only when that track was lost.
std::optional<SettledReceipt::ReceiptView> SettledReceipt::viewBefore() {
    if (auto known = knownView()) {
        return known;
    }
    return ask();
}

// Runs the command; a spoilt reply is settled by comparing the register's receipt with `before`
// (not made) and `ifDone` (made; empty when the command cannot succeed from `before`, as a line
// without an open receipt). Without a view before, or when the register shows neither, the
// outcome is unknown.
template <typename Command>
Settlement SettledReceipt::settle(Command&& command, const std::optional<ReceiptView>& before,
                                  const std::optional<ReceiptView>& ifDone) {
    Settlement result;
    try {
        command();
        if (session_.lastReplyUnderstood()) {
            result.status = lastStatus();
            result.outcome =
                result.status == 0 ? Settlement::Outcome::Done : Settlement::Outcome::Refused;
            return result;
        }
        result.cause = CommError{kErrorSync};
    } catch (const CommError& e) {
        result.cause = e;
    }
    result.asked = true;
    result.outcome = Settlement::Outcome::Unknown;
    const std::optional<ReceiptView> after = ask();
    // A command that would leave the receipt as it was cannot be told from one not made.
    if (!before || !after || (ifDone && *ifDone == *before)) {
        return result;
    }
    if (*after == *before) {
        result.outcome = Settlement::Outcome::NotDone;
    } else if (ifDone && *after == *ifDone) {
        result.outcome = Settlement::Outcome::Done;
        // As if the reply had come: the last status is this command's, not the subtotal read's.
        session_.statusReporter().report(0);
    }
    return result;
}

// A line of no amount is refused (60, too small) and a line needs an open receipt: neither can be
// made, so an unchanged subtotal settles it as not made.
std::optional<SettledReceipt::ReceiptView>
SettledReceipt::afterLine(const std::optional<ReceiptView>& before, std::int64_t amount) {
    if (!before || !before->open || amount == 0) {
        return std::nullopt;
    }
    return ReceiptView{true, before->total + amount};
}

Settlement SettledReceipt::sell(const std::string& name, std::int32_t price, std::int32_t quantity,
                                std::int32_t taxRate, std::int32_t unit) {
    ReceiptCommands::checkSaleLine(name, price, quantity, taxRate, unit);
    std::optional<ReceiptView> before;
    if (session_.receiptOpen()) {
        before = viewBefore();
    }
    // Asking may show that the receipt thought open was closed after all (a payment whose
    // outcome stayed unknown).
    if (!session_.receiptOpen()) {
        session_.openReceipt({}, {});
        before = viewBefore();
    }
    return settle([&] { session_.sellLine(name, price, quantity, taxRate, unit); }, before,
                  afterLine(before, ReceiptCommands::lineAmount(price, quantity)));
}

Settlement SettledReceipt::voidLine(const std::string& name, std::int32_t price,
                                    std::int32_t quantity) {
    // Checked as a sale line would be: the void line carries the same name field.
    ReceiptCommands::checkSaleLine(name, price, quantity, 0, 0);
    const auto before = viewBefore();
    return settle([&] { session_.voidLine(name, price, quantity); }, before,
                  afterLine(before, -ReceiptCommands::lineAmount(price, quantity)));
}

Settlement SettledReceipt::pay(std::int32_t cash, std::int32_t check, std::int32_t card) {
    const auto before = viewBefore();
    std::optional<ReceiptView> ifDone;
    if (before && before->open) {
        ifDone = ReceiptView{false, 0};
    }
    return settle([&] { session_.payReceipt(cash, check, card); }, before, ifDone);
}

} // namespace dravlin
