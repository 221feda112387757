#pragma once

#include "ProductFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dravlin {

// One line to sell or void, as both sale screens hand it to the register.
struct SaleLine {
    std::string name;
    std::int32_t price = 0;    // hundredths
    std::int32_t quantity = 0; // thousandths
    std::int32_t rate = 0;
    std::int32_t unitCode = 0;
    bool isVoid = false;
};

// Whether clearing the name field shows the whole list again (the demo) or leaves it as it is
// (the tester).
enum class EmptyName { KeepsList, ShowsAll };
// What a payment leaves empty: the product fields only (the tester), or the amounts too (the
// demo, whose next customer starts from nothing).
enum class PaymentClears { ProductFields, ProductAndAmounts };
// Where a line came from: a list row clears the quantity after it, a barcode keeps it for the
// next scan.
enum class LineSource { Barcode, ListRow };

// The rules both sale screens follow, with no widgets: each screen keeps its controls and its
// own way of sending (the session in the tester, the library in the demo). Texts are the
// register's bytes (Windows-1250).
namespace sale {

// Fewer characters than this in the name field leave the list as it is: a filter on one or two
// letters would match nearly everything.
inline constexpr std::size_t kFilterMinimumCharacters = 3;

// Whether an edit that left this many characters in the name field filters the list again.
bool nameEditFilters(std::size_t characters, EmptyName empty);

std::int32_t quantityOf(const std::string& text); // thousandths, as the register reads them
std::int32_t moneyOf(const std::string& text);    // hundredths

// The line for the first product with exactly this barcode, or nothing when none has it.
std::optional<SaleLine> lineForBarcode(const std::vector<ProductRecord>& products,
                                       const std::string& barcode, const std::string& quantityText,
                                       bool isVoid);
// The line for a list row: what the row shows is what is sold, the product is not looked up
// again, and a row carries no unit.
SaleLine lineForRow(const std::string& name, const std::string& priceText,
                    const std::string& rateText, const std::string& quantityText, bool isVoid);

// What the fields keep after a line went to the register: the void flag is spent on one line.
template <typename Fields> void clearAfterLine(Fields& fields, LineSource source) {
    if (source == LineSource::ListRow) {
        fields.quantity.clear();
    }
    fields.voidFlag = false;
}

template <typename Fields> void clearAfterPayment(Fields& fields, PaymentClears clears) {
    fields.name.clear();
    fields.quantity.clear();
    fields.barcode.clear();
    if (clears == PaymentClears::ProductAndAmounts) {
        fields.cash.clear();
        fields.cheque.clear();
        fields.card.clear();
    }
}

} // namespace sale
} // namespace dravlin
