#pragma once

#include "Receipt.h"
#include "RegisterClock.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dravlin::sim {

// One daily report as the fiscal memory keeps it.
struct DailyRecord {
    int number = 0;
    DateTime time;
    bool fiscal = false;
    RateAmounts turnover{};
    std::int64_t total = 0;
    int receipts = 0;
};

// The write-once side of the register: identity, fiscal state and the daily reports.
struct FiscalMemory {
    static constexpr std::size_t kCapacity = 2000;
    // A fiscalized register may change its rates only this often.
    static constexpr int kRateChangeLimit = 30;

    std::string fiscalMemoryId; // IBFM
    std::string taxNumber;      // PIB
    bool fiscal = false;
    DateTime fiscalizedAt;
    int rateChanges = 0;
    std::vector<DailyRecord> records;

    bool full() const { return records.size() >= kCapacity; }
    const DailyRecord* lastRecord() const { return records.empty() ? nullptr : &records.back(); }
};

} // namespace dravlin::sim
