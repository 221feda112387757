/*
 * Tests the conversion between written amounts and whole numbers of the smallest unit, where 12.50
 * with two decimals is 1250. parseAmount is the lenient reader: it makes a number of whatever text
 * it gets, cutting extra decimals and stopping at INT_MAX. readExactAmount is the strict one,
 * giving a value only if the text says exactly that amount within a limit, and nullopt otherwise.
 * formatAmount writes the text and serves as the oracle for the strict reader.
 */
#include "Amount.h"

#include <gtest/gtest.h>

#include <climits>

using namespace dravlin;

TEST(ParseAmount, WalksTheTextFromTheLeft) {
    // Extra decimals are cut, not rounded: 1.999 gives 199. In 1.234.5 the two decimals are full
    // after 1.23, so the rest changes nothing. A minus sign is passed over, which makes -3 into
    // 300, and a text without digits gives 0.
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
    // Small values need zeros filled in: 5 becomes 0.05. For -5 the whole part is 0 and cannot
    // carry the sign, so it has to be written separately. INT_MIN has no positive counterpart in
    // 32 bits, so simply negating it would overflow.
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

// A count of decimals no 32-bit amount can have is taken as the nearest of 0 and kMaxDecimals: no
// overflow for INT_MIN, no loop or text in proportion to INT_MAX.
TEST(AmountDecimals, CountsOutsideTheRangeAreBounded) {
    // The upper bound shows as nine decimals: 5 becomes 0.000000005. One more than the bound reads
    // 1.0000000019 as 1000000001, dropping the tenth decimal. At nine decimals a plain 3 would be
    // 3,000,000,000, beyond 32 bits, and stops at INT_MAX.
    const struct {
        int decimals;
        std::string parsedFrom;
        std::int32_t parsed;
        std::int32_t formatted;
        std::string text;
    } cases[] = {
        {INT_MIN, "12.5", 12, -5, "-5"},
        {-1, "7,9", 7, 42, "42"},
        {kMaxDecimals, "0.000000001", 1, 5, "0.000000005"},
        {kMaxDecimals + 1, "1.0000000019", 1000000001, 5, "0.000000005"},
        {INT_MAX, "3", INT_MAX, -5, "-0.000000005"},
        {INT_MAX, "0", 0, 0, "0.000000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseAmount(c.parsedFrom, c.decimals), c.parsed) << c.decimals;
        EXPECT_EQ(formatAmount(c.formatted, c.decimals), c.text) << c.decimals;
    }
}

TEST(AmountDecimals, AnEndlessFractionDoesNotWrapTheCount) {
    // A million decimals are far more than the two wanted. The digits after 3.99 must neither
    // change the value nor be counted until the counter overflows.
    EXPECT_EQ(parseAmount("3." + std::string(1'000'000, '9'), 2), 399);
}

// The command line's reading: what it takes is exactly the amount written, and it gives back
// what formatAmount wrote (the oracle), "," as the point too.
TEST(ReadExactAmount, TakesBackEveryAmountItCanHoldExactly) {
    // Steps of 7 pass through all the endings of the last two digits without trying each value up
    // to the limit.
    for (std::int32_t value = 0; value <= 10000; value += 7) {
        const std::string text = dravlin::formatAmount(value, 2);
        EXPECT_EQ(dravlin::readExactAmount(text, 2, 10000), value) << text;
        std::string comma = text;
        // With two decimals the formatted text has a point in it even for 0, so find() cannot
        // miss.
        comma[comma.find('.')] = ',';
        EXPECT_EQ(dravlin::readExactAmount(comma, 2, 10000), value) << comma;
    }
    EXPECT_EQ(dravlin::readExactAmount("20", 2, 10000), 2000);
    EXPECT_EQ(dravlin::readExactAmount("8.5", 2, 10000), 850);
    EXPECT_EQ(dravlin::readExactAmount("007", 2, 10000), 700);
    // The limit itself is still taken: 100 with two decimals is exactly 10000.
    EXPECT_EQ(dravlin::readExactAmount("100", 2, 10000), 10000);
    EXPECT_EQ(dravlin::readExactAmount("2147483647", 0, 2147483647), 2147483647);
}

// Whatever the screens' lenient reading would turn into another number is refused.
TEST(ReadExactAmount, RefusesWhatItCannotTakeExactly) {
    // Among these are a letter O in place of a zero, spaces on either side, a point with no digit
    // before or after it, and a third decimal that would be lost. 100.01 is well written but comes
    // to 10001, one over the limit.
    for (const char* text : {"",
                             "2O",
                             "1e1",
                             "ten",
                             "-5",
                             "+5",
                             " 5",
                             "5 ",
                             "5.",
                             ".5",
                             "5.001",
                             "1,2,3",
                             "5..0",
                             "0x10",
                             "100.01",
                             "101",
                             "99999999999999999999",
                             "\xD9\xA1",
                             "5%",
                             "2147483648"}) {
        EXPECT_EQ(dravlin::readExactAmount(text, 2, 10000), std::nullopt) << text;
    }
    // One above the largest 32-bit value, with the limit at that value. The reader must notice it
    // before the number wraps.
    EXPECT_EQ(dravlin::readExactAmount("2147483648", 0, 2147483647), std::nullopt);
    // With no decimals allowed the half cannot be kept, so the text is refused and not cut to 1.
    EXPECT_EQ(dravlin::readExactAmount("1.5", 0, 100), std::nullopt);
}
