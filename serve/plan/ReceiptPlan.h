#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dravlin::serve {

// One step of a receipt as the register makes it: a sale line, a void line, or the payment that
// closes it. Texts are the register's own bytes (Windows-1250); amounts hundredths, quantities
// thousandths.
struct ReceiptStep {
    enum class Kind { Sale, Void, Payment };
    Kind kind = Kind::Sale;
    std::string name;
    std::int32_t price = 0;
    std::int32_t quantity = 0;
    std::int32_t rate = 0;
    std::int32_t unit = 0;
    std::int32_t cash = 0;
    std::int32_t check = 0;
    std::int32_t card = 0;

    // What the step moves the receipt's subtotal by (a payment: nothing).
    std::int64_t amount() const;
};

// A whole receipt a caller asked for, checked: every text is one the register takes, every
// amount in range. Sales first, then voids, then the payment.
struct ReceiptPlan {
    std::string saleId;
    std::string cashier; // register bytes; empty: the register's default
    std::vector<ReceiptStep> steps;

    // The receipt's total once every line and void is made.
    std::int64_t total() const;
    // The subtotal the register shows before step `index` (sales and voids made before it).
    std::int64_t totalBefore(std::size_t index) const;
};

// A request that cannot become a receipt: which field, and why, in words.
struct RequestError {
    std::string field;
    std::string text;
};

// The largest body a receipt request may have.
constexpr std::size_t kMaxBodyBytes = 64 * 1024;

// What the register takes on one receipt. It refuses anything past these only once the receipt
// is open and printed, and the refusal costs a cancelled receipt on the paper and the caller's
// sale id; so every one is checked before the request is taken. Amounts are hundredths,
// quantities thousandths; the status the register refuses with is in brackets.
//
// Set by the register's build rather than by its commands (the receipt memory and the print
// width), and the same on every register the service drives:
constexpr std::size_t kMaxReceiptEntries = 100; // sale and void lines together (56)
constexpr std::size_t kMaxNameBytes = 32;       // an article name (112); a void names a sale's
//
// What the commands' fields and the register's counters hold:
constexpr std::int64_t kMinPrice = 1;                     // 0.01 (60)
constexpr std::int64_t kMaxPrice = 99'999'999;            // 999,999.99 (60)
constexpr std::int64_t kMaxQuantity = 99'999'999;         // 99,999.999 (62); 0 is refused (61)
constexpr std::int64_t kMinLineAmount = 1;                // 0.01 after rounding (60)
constexpr std::int64_t kMaxLineAmount = 99'999'999;       // 999,999.99 (60)
constexpr std::int64_t kMaxReceiptTotal = 999'999'999;    // 9,999,999.99 (60)
constexpr std::int64_t kMaxPaymentAmount = 2'147'483'647; // the command's signed 32-bit field
constexpr int kRates = 9;                                 // rate numbers 1..9 (54)
constexpr int kUnits = 8;                                 // unit indexes 0..7 (54)
//
// And the rules between fields. A void names a sale line of the receipt by name and price, for
// no more than is left of it (65). The payment closes the receipt only when it covers the
// total, with change in cash alone: check and card together at most the total (59); a receipt
// whose voids leave it at 0.00 cannot be closed at all (59). A void that comes to 0.00 the
// register takes, but its subtotal could not show whether it was made: refused here as well.

// Reads a receipt request. Unknown or repeated fields, wrong types, amounts out of range, texts
// the register cannot take (a character Windows-1250 lacks, a control byte, a backslash) and
// anything past the register's limits above are refused naming the field, e.g.
// "lines[2].name"; nothing is sent for them.
// @throws RequestError
ReceiptPlan parseReceiptRequest(const std::string& body);

// The JSON schema of a receipt request, from the limits the checks use, for the API's document.
nlohmann::json receiptRequestSchema();

// The request as the journal keeps it: one text for every body that means the same receipt, so
// a retry is told from another receipt under the same sale id.
std::string canonicalText(const ReceiptPlan& plan);

// A sale id: 1..64 of letters, digits, '.', '_' and '-'. Refused otherwise, so it is safe in a
// path and a page as it is.
bool isSaleId(const std::string& text);

} // namespace dravlin::serve
