#pragma once

#include "ArticleDatabase.h"
#include "FiscalMemory.h"
#include "Logo.h"
#include "RegisterSetup.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dravlin::sim {

using Bytes = std::vector<std::uint8_t>;

// The four memory areas as raw bytes, built from the register's state. Numbers are little-endian,
// texts are zero-padded to their field width.
enum MemoryArea : int {
    kConfigurationArea = 0,
    kArticleArea = 1,
    kFiscalArea = 2,
    kLogoArea = 3,
};
constexpr int kMemoryAreaCount = 4;

// What the configuration area holds besides the setup.
struct ConfigurationState {
    std::int64_t clockOffsetSeconds = 0;
    int receiptCounter = 0;
    std::string display[2];
};

constexpr std::size_t kConfigurationSize = 640;
constexpr std::size_t kArticleRecordSize = 48;
constexpr std::size_t kFiscalHeadSize = 64;
constexpr std::size_t kDailyRecordSize = 64;

Bytes configurationArea(const RegisterSetup& setup, const FiscalMemory& memory,
                        const ConfigurationState& state);
Bytes articleArea(const ArticleDatabase& articles);
Bytes fiscalArea(const FiscalMemory& memory);
Bytes logoArea(const Logo& logo);

// Upper-case hex digits of bytes [offset, offset + count) clipped to the end.
std::string hexDigits(const Bytes& bytes, std::size_t offset, std::size_t count);

// The layouts in words, for the program's help.
const char* memoryLayoutHelp();

} // namespace dravlin::sim
