#include "Amount.h"

#include <gtest/gtest.h>

#include <climits>

using namespace dravlin;

TEST(ParseAmount, WalksTheTextFromTheLeft) {
    const struct {
        std::string text;
        int decimals;
        std::int32_t value;
    } cases[] = {
        {"12", 2, 1200},
        {"12,5", 2, 1250},
        {"12.345", 2, 1234},
        {"1.234.5", 2, 123},
        {"-3", 2, 300},
        {"", 2, 0},
        {"2", 3, 2000},
        {"0.5", 3, 500},
        {"1.999", 2, 199},
        {"45.90", 2, 4590},
        {"abc", 2, 0},
        {"7", 0, 7},
        {"99999999999", 2, INT_MAX},
        {"1.2345678901234567890", 2, 123},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseAmount(c.text, c.decimals), c.value) << c.text;
    }
}

TEST(FormatAmount, PutsThePointBeforeTheDecimals) {
    const struct {
        std::int32_t value;
        int decimals;
        std::string text;
    } cases[] = {
        {12345, 2, "123.45"},   {100, 2, "1.00"}, {12, 2, "0.12"},
        {5, 2, "0.05"},         {0, 2, "0.00"},   {2000, 3, "2.000"},
        {-12345, 2, "-123.45"}, {-5, 2, "-0.05"}, {INT_MIN, 2, "-21474836.48"},
        {42, 0, "42"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatAmount(c.value, c.decimals), c.text) << c.value;
    }
}
