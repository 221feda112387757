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
    return protocol.lastReplyUnderstood() && lastStatus() == 0;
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

// Unknown while the command is out: a reply that never comes leaves it so.
void ReceiptCommands::executeLine(const std::string& code, const ParamList& params,
                                  std::int64_t amount) {
    const std::optional<std::int64_t> before = std::exchange(knownTotal_, std::nullopt);
    execute(code, params);
    if (before && lastReplyUnderstood()) {
        knownTotal_ = lastStatus() == 0 ? *before + amount : *before;
    }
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
    knownTotal_.reset();
    execute("*t", openingParams(number, name));
    receiptOpen_ = true;
    // A refused opening means another receipt is open, with lines nobody here has seen.
    if (accepted(*this)) {
        knownTotal_ = 0;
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
    knownTotal_.reset();
    const std::int32_t total = readNumber(executeRead("*u", ParamList{}));
    if (lastStatus() == 0) {
        receiptOpen_ = true;
        knownTotal_ = total;
    } else if (lastStatus() == status::kNoTransaction) {
        receiptOpen_ = false;
    }
    return total;
}

bool ReceiptCommands::payReceipt(std::int32_t cash, std::int32_t check, std::int32_t card) {
    const std::optional<std::int64_t> before = std::exchange(knownTotal_, std::nullopt);
    execute("*e", ParamList{{numberText(cash), ParamKind::TabTerminated},
                            {numberText(check), ParamKind::TabTerminated},
                            {numberText(card), ParamKind::TabTerminated}});
    // A reply that was not understood carries no verdict; the status is an earlier command's.
    if (!lastReplyUnderstood()) {
        return false;
    }
    if (lastStatus() != 0) {
        knownTotal_ = before;
        return false;
    }
    receiptOpen_ = false;
    return true;
}

// A cancel refused with "Transakcija iskljucena" means the register has no receipt open (its
// payment went through but the reply was spoilt): the session takes that in, or every later sale
// would be refused the same way, with nothing the user could do but restart.
void ReceiptCommands::cancelReceipt() {
    knownTotal_.reset();
    execute("*x", ParamList{});
    if (lastReplyUnderstood() && (lastStatus() == 0 || lastStatus() == status::kNoTransaction)) {
        receiptOpen_ = false;
    }
}

} // namespace dravlin
