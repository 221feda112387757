#include "ReceiptCommands.h"

#include "Text.h"
#include "TextField.h"

#include <utility>

namespace dravlin {

namespace {

ParamList openingParams(const std::string& registerNumber, const std::string& cashier) {
    return ParamList{{registerNumber, ParamKind::LineTerminated, "broj kase"},
                     {cashier, ParamKind::LineTerminated, "kasir"}};
}

ParamList saleLineParams(const std::string& name, std::int32_t price, std::int32_t quantity,
                         std::int32_t taxRate, std::int32_t unit) {
    return ParamList{{name, ParamKind::LineTerminated, "naziv artikla"},
                     {numberText(price), ParamKind::TabTerminated},
                     {numberText(quantity), ParamKind::TabTerminated},
                     {numberText(taxRate), ParamKind::UnitTerminated},
                     {numberText(unit), ParamKind::UnitTerminated}};
}

bool accepted(const EcrProtocol& protocol) {
    return protocol.lastReplyUnderstood() && protocol.lastStatus() == 0;
}

} // namespace

void ReceiptCommands::checkSaleLine(const std::string& name, std::int32_t price,
                                    std::int32_t quantity, std::int32_t taxRate,
                                    std::int32_t unit) {
    checkParams(saleLineParams(name, price, quantity, taxRate, unit));
}

std::int64_t ReceiptCommands::lineAmount(std::int32_t price, std::int32_t quantity) {
    const std::int64_t product = std::int64_t{price} * quantity;
    return product >= 0 ? (product + 500) / 1000 : -((-product + 500) / 1000);
}

void ReceiptCommands::setTrack(std::optional<ReceiptState> state) {
    track_ = state;
    if (track_) {
        receiptOpen_ = track_->open;
    }
}

// Unknown while the command is out: a reply that never comes leaves it so. A refusal 58 says the
// receipt believed open is gone (cancelled or closed behind the session): the register is read
// again before it is trusted.
void ReceiptCommands::executeLine(const std::string& code, const ParamList& params,
                                  std::int64_t amount) {
    const std::optional<ReceiptState> before = std::exchange(track_, std::nullopt);
    execute(code, params);
    if (!before || !before->open || !lastReplyUnderstood() ||
        lastStatus() == status::kNoTransaction) {
        return;
    }
    track_ = lastStatus() == 0 ? ReceiptState{true, before->total + amount} : *before;
}

void ReceiptCommands::checkOpeningTexts(const std::string& registerNumber,
                                        const std::string& cashier) {
    checkParams(openingParams(registerNumber, cashier));
}

void ReceiptCommands::setReceiptDefaults(const std::string& registerNumber,
                                         const std::string& cashier) {
    checkOpeningTexts(registerNumber, cashier);
    defaultRegisterNumber_ = registerNumber;
    defaultCashier_ = cashier;
}

bool ReceiptCommands::openReceipt(const std::string& registerNumber, const std::string& cashier) {
    const std::string& number = registerNumber.empty() ? defaultRegisterNumber_ : registerNumber;
    const std::string& name = cashier.empty() ? defaultCashier_ : cashier;
    if (receiptOpen_) {
        return false;
    }
    track_.reset();
    execute("*t", openingParams(number, name));
    receiptOpen_ = true;
    // A refused opening means another receipt is open, with lines nobody here has seen.
    if (accepted(*this)) {
        track_ = ReceiptState{true, 0};
    }
    return true;
}

void ReceiptCommands::sellLine(const std::string& name, std::int32_t price, std::int32_t quantity,
                               std::int32_t taxRate, std::int32_t unit) {
    const ParamList line = saleLineParams(name, price, quantity, taxRate, unit);
    // Checked before the implicit opening: a line that cannot be sold must not open a receipt.
    checkParams(line);
    if (!receiptOpen_) {
        openReceipt({}, {});
    }
    executeLine("*l", line, lineAmount(price, quantity));
}

void ReceiptCommands::voidLine(const std::string& name, std::int32_t price, std::int32_t quantity) {
    executeLine("*s",
                ParamList{{name, ParamKind::LineTerminated, "naziv artikla"},
                          {numberText(price), ParamKind::TabTerminated},
                          {numberText(quantity), ParamKind::TabTerminated}},
                -lineAmount(price, quantity));
}

std::int32_t ReceiptCommands::subtotal() {
    track_.reset();
    const std::int32_t total = readNumber(executeRead("*u", ParamList{}));
    if (lastStatus() == 0) {
        setTrack(ReceiptState{true, total});
    } else if (lastStatus() == status::kNoTransaction) {
        setTrack(ReceiptState{false, 0});
    }
    return total;
}

bool ReceiptCommands::payReceipt(std::int32_t cash, std::int32_t check, std::int32_t card) {
    const std::optional<ReceiptState> before = std::exchange(track_, std::nullopt);
    const std::optional<std::int64_t> turnover = std::exchange(turnover_, std::nullopt);
    execute("*e", ParamList{{numberText(cash), ParamKind::TabTerminated},
                            {numberText(check), ParamKind::TabTerminated},
                            {numberText(card), ParamKind::TabTerminated}});
    // A reply that was not understood carries no verdict; the status is an earlier command's.
    if (!lastReplyUnderstood()) {
        return false;
    }
    if (lastStatus() != 0) {
        if (lastStatus() != status::kNoTransaction) {
            track_ = before;
        }
        turnover_ = turnover;
        return false;
    }
    if (turnover && before && before->open) {
        turnover_ = *turnover + before->total;
    }
    setTrack(ReceiptState{false, 0});
    return true;
}

// A cancel refused with "Transakcija iskljucena" means the register has no receipt open (its
// payment went through but the reply was spoilt): the session takes that in, or every later sale
// would be refused the same way, with nothing the user could do but restart.
void ReceiptCommands::cancelReceipt() {
    track_.reset();
    execute("*x", ParamList{});
    if (lastReplyUnderstood() && (lastStatus() == 0 || lastStatus() == status::kNoTransaction)) {
        receiptOpen_ = false;
        if (lastStatus() == 0) {
            track_ = ReceiptState{false, 0};
        }
    }
}

} // namespace dravlin
