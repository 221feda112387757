/*
 * Keeps a receipt as a list of lines and derives its sums from that list on request. A void is
 * appended as a line with negative quantity and amount, so total and rateTotals net it out without
 * special handling. The checks in sell and voidLine come before the append, so a refusal leaves
 * the receipt unchanged.
 */
#include "Receipt.h"

#include "StatusCodes.h"

namespace dravlin::sim {

// Integer division cuts toward zero, so the negative case is mirrored to round the same way: 101 *
// 1500 gives 152, and -101 * 1500 gives -152.
std::int64_t lineAmount(std::int64_t price, std::int64_t quantity) {
    const std::int64_t product = price * quantity;
    return product >= 0 ? (product + 500) / 1000 : -((-product + 500) / 1000);
}

Receipt::Receipt(std::string registerNumber, std::string cashier, int number, DateTime opened)
    : registerNumber_(std::move(registerNumber)), cashier_(std::move(cashier)), number_(number),
      opened_(opened) {}

int Receipt::sell(const ReceiptLine& line) {
    if (lines_.size() >= kMaxLines) {
        return status::kTooManyLines;
    }
    // An amount that rounded down to 0, such as price 1 times 400 thousandths, is refused too.
    if (line.amount <= 0 || line.amount > kMaxLineAmount || total() + line.amount > kMaxTotal) {
        return status::kAmountOutOfRange;
    }
    lines_.push_back(line);
    return status::kOk;
}

int Receipt::voidLine(const std::string& name, std::int32_t price, std::int64_t quantity,
                      ReceiptLine& voided) {
    const ReceiptLine* sold = nullptr;
    std::int64_t left = 0;
    for (const auto& line : lines_) {
        if (line.name == name && line.price == price) {
            // Earlier voids count negatively here: 3000 sold and 1000 voided leaves 2000. Several
            // sales of the same name and price are pooled.
            left += line.quantity;
            if (!line.isVoid && sold == nullptr) {
                sold = &line;
            }
        }
    }
    if (sold == nullptr || quantity > left) {
        return status::kVoidMismatch;
    }
    if (lines_.size() >= kMaxLines) {
        return status::kTooManyLines;
    }
    // Copy before the append, since push_back may move the lines and leave sold dangling. Tax rate
    // and unit come from the first matching sale.
    voided = *sold;
    voided.quantity = -quantity;
    voided.amount = -lineAmount(price, quantity);
    voided.isVoid = true;
    lines_.push_back(voided);
    return status::kOk;
}

int Receipt::pay(std::int64_t cash, std::int64_t check, std::int64_t card, Payment& payment) const {
    const std::int64_t due = total();
    // For 1000 due, 500 cash and 600 by card gives 100 change; 1100 by card is refused. Since
    // check and card cannot exceed the total, change never exceeds the cash.
    if (due <= 0 || cash + check + card < due || check + card > due) {
        return status::kCannotClose;
    }
    payment = Payment{cash, check, card, cash + check + card - due};
    return status::kOk;
}

std::int64_t Receipt::total() const {
    std::int64_t sum = 0;
    for (const auto& line : lines_) {
        sum += line.amount;
    }
    return sum;
}

RateAmounts Receipt::rateTotals() const {
    RateAmounts totals{};
    for (const auto& line : lines_) {
        // Rate 1 goes to slot 0. The rate is not checked here, so a line must carry 1..9.
        totals[static_cast<std::size_t>(line.taxRate - 1)] += line.amount;
    }
    return totals;
}

} // namespace dravlin::sim
