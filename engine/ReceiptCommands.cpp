#include "ReceiptCommands.h"

#include "Text.h"
#include "TextField.h"

namespace dravlin {

namespace {

ParamList openingParams(const std::string& registerNumber, const std::string& cashier) {
    return ParamList{{registerNumber, ParamKind::LineTerminated, "broj kase"},
                     {cashier, ParamKind::LineTerminated, "kasir"}};
}

} // namespace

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
    execute("*t", openingParams(number, name));
    receiptOpen_ = true;
    return true;
}

void ReceiptCommands::sellLine(const std::string& name, std::int32_t price, std::int32_t quantity,
                               std::int32_t taxRate, std::int32_t unit) {
    const ParamList line{{name, ParamKind::LineTerminated, "naziv artikla"},
                         {numberText(price), ParamKind::TabTerminated},
                         {numberText(quantity), ParamKind::TabTerminated},
                         {numberText(taxRate), ParamKind::UnitTerminated},
                         {numberText(unit), ParamKind::UnitTerminated}};
    // Checked before the implicit opening: a line that cannot be sold must not open a receipt.
    checkParams(line);
    if (!receiptOpen_) {
        openReceipt({}, {});
    }
    execute("*l", line);
}

void ReceiptCommands::voidLine(const std::string& name, std::int32_t price, std::int32_t quantity) {
    execute("*s", ParamList{{name, ParamKind::LineTerminated, "naziv artikla"},
                            {numberText(price), ParamKind::TabTerminated},
                            {numberText(quantity), ParamKind::TabTerminated}});
}

std::int32_t ReceiptCommands::subtotal() {
    return readNumber(executeRead("*u", ParamList{}));
}

bool ReceiptCommands::payReceipt(std::int32_t cash, std::int32_t check, std::int32_t card) {
    execute("*e", ParamList{{numberText(cash), ParamKind::TabTerminated},
                            {numberText(check), ParamKind::TabTerminated},
                            {numberText(card), ParamKind::TabTerminated}});
    // A reply that was not understood carries no verdict; the status is an earlier command's.
    if (!lastReplyUnderstood() || lastStatus() != 0) {
        return false;
    }
    receiptOpen_ = false;
    return true;
}

// A cancel refused with "Transakcija iskljucena" means the register has no receipt open (its
// payment went through but the reply was spoilt): the session takes that in, or every later sale
// would be refused the same way, with nothing the user could do but restart.
void ReceiptCommands::cancelReceipt() {
    execute("*x", ParamList{});
    if (lastReplyUnderstood() && (lastStatus() == 0 || lastStatus() == status::kNoTransaction)) {
        receiptOpen_ = false;
    }
}

} // namespace dravlin
