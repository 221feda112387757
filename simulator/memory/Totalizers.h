#pragma once

#include "Receipt.h"

#include <cstdint>

namespace dravlin::sim {

// The sales counters: turnover per tax rate since the last daily report, and the totals kept
// apart for fiscal receipts and for the receipts a not yet fiscalized register prints.
struct Totalizers {
    RateAmounts rateTurnover{};
    std::int64_t fiscalTotal = 0;
    std::int64_t fiscalToday = 0;
    std::int64_t nonFiscalTotal = 0;
    std::int64_t nonFiscalToday = 0;
    int receiptsToday = 0;

    void book(const RateAmounts& rateAmounts, std::int64_t total, bool fiscal);
    // True when anything was sold since the last daily report.
    bool salesToday() const { return receiptsToday != 0; }
    // What a daily report does: the day's counters start again from zero.
    void closeDay();
};

} // namespace dravlin::sim
