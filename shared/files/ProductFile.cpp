/*
 * Turns TAB-separated lines into product records and finds one by barcode. recordFrom defines the
 * columns, and readNamedRecords runs it on each piece and sorts out the names that cannot be sent.
 */
#include "ProductFile.h"

#include "Amount.h"
#include "NamedRecordFile.h"
#include "Text.h"
#include "TextModeFile.h"

#include <algorithm>
#include <string_view>

namespace dravlin {

namespace {

// popField on a view, so a line is not copied again for every field it gives.
std::string_view takeField(std::string_view& rest) {
    const auto end = rest.find('\t');
    std::string_view field = rest.substr(0, end);
    // Without a further TAB the rest becomes empty, so a short line yields empty fields from here
    // on, not an error.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return field;
}

ProductRecord recordFrom(std::string_view line) {
    ProductRecord record;
    record.name = takeField(line);
    record.barcode = takeField(line);
    record.price = parseAmount(std::string(takeField(line)), 2);
    // The fourth field ends at a TAB or at the end of the piece; whatever follows that TAB is
    // ignored, and unitCode keeps its 0.
    record.rate = readNumber(std::string(takeField(line)));
    return record;
}

} // namespace

bool loadProductFile(const std::string& path, std::vector<ProductRecord>& products,
                     std::vector<RefusedLine>* refused) {
    return readNamedRecords(path, recordFrom, products, refused);
}

std::string productFileOpenMessage(const std::string& path) {
    return fileOpenMessage(path);
}

const ProductRecord* findProductByBarcode(const std::vector<ProductRecord>& products,
                                          const std::string& barcode) {
    const auto found =
        std::find_if(products.begin(), products.end(),
                     [&barcode](const ProductRecord& p) { return p.barcode == barcode; });
    // Points into the caller's vector, so it is valid only until that vector is reloaded or
    // otherwise changed.
    return found == products.end() ? nullptr : &*found;
}

} // namespace dravlin
