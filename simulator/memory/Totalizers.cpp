/*
 * Adds receipts to the per-rate, daily and running totals; closeDay clears the daily figures and
 * leaves fiscalTotal and nonFiscalTotal standing.
 */
#include "Totalizers.h"

namespace dravlin::sim {

void Totalizers::book(const RateAmounts& rateAmounts, std::int64_t total, bool fiscal) {
    // Fiscal and non-fiscal sales share these slots.
    for (std::size_t i = 0; i < rateTurnover.size(); ++i) {
        rateTurnover[i] += rateAmounts[i];
    }
    if (fiscal) {
        fiscalTotal += total;
        fiscalToday += total;
    } else {
        nonFiscalTotal += total;
        nonFiscalToday += total;
    }
    ++receiptsToday;
}

void Totalizers::closeDay() {
    rateTurnover.fill(0);
    fiscalToday = 0;
    nonFiscalToday = 0;
    receiptsToday = 0;
}

} // namespace dravlin::sim
