// How printed lines and amounts look on the roll.
#include "PaperRoll.h"

#include <gtest/gtest.h>

using namespace dravlin::sim;

namespace {

// Amounts are whole numbers of the smallest unit: 12345 hundredths give 123.45, and a quantity of
// 1 is a thousandth, 0.001. At -5 the integer part is zero, so the minus sign cannot come from -5
// / 100.
TEST(PaperRollTest, AmountTexts) {
    struct Case {
        std::string text, expected;
    };
    const Case cases[] = {
        {moneyText(0), "0.00"},
        {moneyText(5), "0.05"},
        {moneyText(12345), "123.45"},
        {moneyText(-4550), "-45.50"},
        {moneyText(-5), "-0.05"},
        {quantityText(2000), "2.000"},
        {quantityText(1), "0.001"},
        {quantityText(-1500), "-1.500"},
        {rateText(2000), "20.00%"},
        {rateText(0), "0.00%"},
        {dateTimeText({2005, 10, 18, 9, 5, 0}), "18.10.2005 09:05"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.text, c.expected);
    }
}

TEST(PaperRollTest, LinesAreLaidOutOnFortyColumns) {
    PaperRoll roll;
    std::vector<std::string> sunk;
    roll.setSink([&sunk](const std::string& line) { sunk.push_back(line); });
    // Text over the width is cut, not wrapped: 45 characters leave one line of 40.
    roll.print(std::string(45, 'x'));
    roll.printCentered("abcd");
    // Double width puts a space between letters, so "Hleb" takes 7 columns and the left margin is
    // (40 - 7) / 2 = 16, rounded down.
    roll.printDouble("Hleb");
    roll.printColumns("UKUPNO", "12.50");
    // 38 + 5 characters exceed 40, so the amount moves to a line of its own, still ending at
    // column 40.
    roll.printColumns(std::string(38, 'n'), "12.50");
    roll.note("1: Dobar dan");
    const std::vector<std::string> expected = {
        std::string(40, 'x'),
        std::string(18, ' ') + "abcd",
        std::string(16, ' ') + "H l e b",
        "UKUPNO" + std::string(29, ' ') + "12.50",
        std::string(38, 'n'),
        std::string(35, ' ') + "12.50",
        "[displej] 1: Dobar dan",
    };
    EXPECT_EQ(sunk, expected);
    EXPECT_EQ(std::vector<std::string>(roll.lines().begin(), roll.lines().end()), expected);
}

TEST(PaperRollTest, KeepsOnlyTheLastLinesButSinksThemAll) {
    PaperRoll roll;
    std::size_t sunk = 0;
    roll.setSink([&sunk](const std::string&) { ++sunk; });
    for (std::size_t i = 0; i < PaperRoll::kKeptLines + 10; ++i) {
        roll.print(std::to_string(i));
    }
    EXPECT_EQ(sunk, PaperRoll::kKeptLines + 10);
    EXPECT_EQ(roll.lines().size(), PaperRoll::kKeptLines);
    // Ten lines too many push out "0" to "9", the oldest first.
    EXPECT_EQ(roll.lines().front(), "10");
}

} // namespace

// What a person at a terminal reads: the Serbian letters as letters on a UTF-8 terminal, and
// nothing a printed text could make the terminal do.
TEST(PaperRollTerminal, ShowsTheLettersInTheTerminalsEncodingAndNoControlByte) {
    // The literals are split because a hex escape takes in every hex digit after it: "\x8A"
    // followed directly by "e" would be one escape. The text with a NUL gives its length, 6, or it
    // would end at "a".
    const struct {
        std::string printed;
        std::string utf8;
        std::string asIs;
    } cases[] = {
        {"\xC8okolada \x8A"
         "e\xE6"
         "er \x9E"
         "ito",
         "\xC4\x8Cokolada \xC5\xA0"
         "e\xC4\x87"
         "er \xC5\xBEito",
         "\xC8okolada \x8A"
         "e\xE6"
         "er \x9E"
         "ito"},
        {"Hvala\x1B[2J\x1B]0;x\x07", "Hvala.[2J.]0;x.", "Hvala.[2J.]0;x."},
        {std::string("a\0b\rc\x7F", 6), "a.b.c.", "a.b.c."},
        {"C:\\kasa 100.00", "C:\\kasa 100.00", "C:\\kasa 100.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dravlin::sim::terminalLine(c.printed, true), c.utf8);
        // Without UTF-8 the Windows-1250 bytes pass unchanged, but control bytes still become
        // dots.
        EXPECT_EQ(dravlin::sim::terminalLine(c.printed, false), c.asIs);
    }
}
