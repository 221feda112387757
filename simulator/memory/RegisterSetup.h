#pragma once

#include "Receipt.h"

#include <array>
#include <cstdint>
#include <string>

namespace dravlin::sim {

// A printed text line with its double-size flag.
struct PrintLine {
    std::string text;
    bool doubleSize = false;
};

using TaxRates = std::array<std::int32_t, kTaxRateCount>; // hundredths of a percent
using HeaderLines = std::array<PrintLine, 5>;
using AdvertLines = std::array<PrintLine, 7>;

// What the owner programs into the register and what it prints with every receipt.
struct RegisterSetup {
    TaxRates taxRates{2000, 1000, 0, 0, 0, 0, 0, 0, 0};
    HeaderLines header{PrintLine{"DRAVLIN", true}, PrintLine{"Virtuelna kasa"}};
    AdvertLines advert{};
    bool logoEnabled = false;
    bool advertEnabled = false;
};

// The letters the rates are printed with, rate 1 first.
const char* rateLetter(int taxRate);
// The unit of measure printed after a quantity; empty for unit 0 and unknown units.
const char* unitName(int unit);

} // namespace dravlin::sim
