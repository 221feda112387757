// The product file reader on any file content.
#include "FuzzInput.h"
#include "FuzzTempFile.h"
#include "ProductFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<dravlin::ProductRecord> products;
    fuzz::require(dravlin::loadProductFile(fuzz::writeTempFile(data, size), products));
    for (const auto& product : products) {
        // Fields come from one piece of at most 249 bytes, parted by TAB.
        fuzz::require(product.name.size() + product.barcode.size() <= 249);
        fuzz::require(product.name.find('\t') == std::string::npos &&
                      product.barcode.find('\t') == std::string::npos);
        fuzz::require(product.price >= 0);
    }
    if (!products.empty()) {
        fuzz::require(dravlin::findProductByBarcode(products, products.back().barcode) != nullptr);
    }
    return 0;
}
