#pragma once

#include "RegisterClock.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace dravlin::sim {

constexpr int kTaxRateCount = 9;
using RateAmounts = std::array<std::int64_t, kTaxRateCount>;

struct ReceiptLine {
    std::string name;
    std::int32_t price = 0;    // hundredths
    std::int64_t quantity = 0; // thousandths, negative on a void
    std::int32_t taxRate = 1;  // 1..9
    std::int32_t unit = 0;
    std::int64_t amount = 0; // hundredths, negative on a void
    bool isVoid = false;
};

struct Payment {
    std::int64_t cash = 0;
    std::int64_t check = 0;
    std::int64_t card = 0;
    std::int64_t change = 0;
};

// price × quantity in hundredths, rounded half away from zero (quantity in thousandths).
std::int64_t lineAmount(std::int64_t price, std::int64_t quantity);

// The open sales receipt: its lines, voids and totals. The checks that need only the receipt
// itself live here; the model checks the rest.
class Receipt {
public:
    static constexpr std::size_t kMaxLines = 100;
    static constexpr std::int64_t kMaxLineAmount = 99'999'999; // 999,999.99
    static constexpr std::int64_t kMaxTotal = 999'999'999;     // 9,999,999.99

    Receipt(std::string registerNumber, std::string cashier, int number, DateTime opened);

    // A status: 0, 56 (line limit) or 60 (line or receipt amount out of range).
    int sell(const ReceiptLine& line);
    // Voids quantity of an earlier line with this name and price; 65 when there is not enough of it
    // left, 56 at the line limit. The void line is stored in voided.
    int voidLine(const std::string& name, std::int32_t price, std::int64_t quantity,
                 ReceiptLine& voided);
    // A status: 0, or 59 when the payment is short, the non-cash part alone exceeds the total
    // (change is only given in cash) or the receipt has no total.
    int pay(std::int64_t cash, std::int64_t check, std::int64_t card, Payment& payment) const;

    std::int64_t total() const;
    RateAmounts rateTotals() const;
    const std::vector<ReceiptLine>& lines() const { return lines_; }
    const std::string& registerNumber() const { return registerNumber_; }
    const std::string& cashier() const { return cashier_; }
    int number() const { return number_; }
    const DateTime& opened() const { return opened_; }

private:
    std::string registerNumber_;
    std::string cashier_;
    int number_;
    DateTime opened_;
    std::vector<ReceiptLine> lines_;
};

} // namespace dravlin::sim
