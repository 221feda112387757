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
constexpr std::size_t kMaxLines = 200;

// Reads a receipt request. Unknown fields, wrong types, amounts out of range and texts the
// register cannot take (a character Windows-1250 lacks, a control byte, a backslash) are refused
// naming the field, e.g. "lines[2].name"; nothing is sent for them.
// @throws RequestError
ReceiptPlan parseReceiptRequest(const std::string& body);

// The request as the journal keeps it: one text for every body that means the same receipt, so
// a retry is told from another receipt under the same sale id.
std::string canonicalText(const ReceiptPlan& plan);

// A sale id: 1..64 of letters, digits, '.', '_' and '-'. Refused otherwise, so it is safe in a
// path and a page as it is.
bool isSaleId(const std::string& text);

} // namespace dravlin::serve
