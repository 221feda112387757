#pragma once

#include "RefusedLines.h"
#include "TextModeFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dravlin {

// One line of the product file as both programs sell from it.
struct ProductRecord {
    std::string name;
    std::string barcode;
    std::int32_t price = 0; // hundredths
    std::int32_t rate = 0;  // the register's tax rate number, passed on unchanged
    std::int32_t unitCode = 0;
};

// Relative to the working directory, not to the program's folder.
inline constexpr const char* kProductFilePath = "./Baza/Baza.txt";
inline constexpr const char* kProductFileCaption = kFileErrorCaption;

// False, with products and refused untouched, when the file cannot be opened. Otherwise products
// becomes one record per line read: name, barcode, price and rate separated by TAB, CR LF read as
// LF, lines cut into pieces of at most 249 bytes, the line end left in the last field, a NUL
// ending the piece's text (forEachTextPiece). A read error ends the list where it happened. A
// piece whose name could never be sent (unsendableName; a line without TAB keeps its line end in
// the name) is left out and goes to refused, which the caller should show.
bool loadProductFile(const std::string& path, std::vector<ProductRecord>& products,
                     std::vector<RefusedLine>* refused = nullptr);

// The text shown when loadProductFile returns false.
std::string productFileOpenMessage(const std::string& path = kProductFilePath);

// The first product whose barcode is exactly this text, or nullptr.
const ProductRecord* findProductByBarcode(const std::vector<ProductRecord>& products,
                                          const std::string& barcode);

} // namespace dravlin
