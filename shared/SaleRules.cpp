/*
 * Builds the line to be sold, either from a product found by barcode or from the texts of a list
 * row. Both ways parse quantity through quantityOf, so the same text gives the same thousandths.
 */
#include "SaleRules.h"

#include "Amount.h"
#include "Text.h"

namespace dravlin::sale {

// One or two characters never filter, whatever the mode; only an empty field depends on it.
bool nameEditFilters(std::size_t characters, EmptyName empty) {
    return characters >= kFilterMinimumCharacters ||
           (characters == 0 && empty == EmptyName::ShowsAll);
}

std::int32_t quantityOf(const std::string& text) {
    // Three decimals: 1.5 becomes 1500.
    return parseAmount(text, 3);
}

std::int32_t moneyOf(const std::string& text) {
    return parseAmount(text, 2);
}

std::optional<SaleLine> lineForBarcode(const std::vector<ProductRecord>& products,
                                       const std::string& barcode, const std::string& quantityText,
                                       bool isVoid) {
    const ProductRecord* product = findProductByBarcode(products, barcode);
    if (!product) {
        return std::nullopt;
    }
    // Name, price, rate and unit come from the product; the caller supplies only quantity and the
    // void flag.
    return SaleLine{product->name, product->price,    quantityOf(quantityText),
                    product->rate, product->unitCode, isVoid};
}

SaleLine lineForRow(const std::string& name, const std::string& priceText,
                    const std::string& rateText, const std::string& quantityText, bool isVoid) {
    return SaleLine{name,  moneyOf(priceText), quantityOf(quantityText), readNumber(rateText), 0,
                    isVoid};
}

} // namespace dravlin::sale
