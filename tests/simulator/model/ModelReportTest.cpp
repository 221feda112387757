// Daily, periodic and interim reports, the customer display and info printing.
#include "SimTestSupport.h"
#include "StatusCodes.h"

using namespace simtest;
namespace status = dravlin::status;

namespace {

// Checks the daily, periodic and interim reports, the customer display and info printing. A daily
// report stores a record in the fiscal memory and zeroes the day, a periodic report needs such
// records within its dates, and an interim report does neither of these things. The tests count on
// a register clock that stands at 15 March 2024. An info print opens with its first "#l" line and
// stays open until "#e" or a new receipt.
class Reports : public ModelTest {
protected:
    // The dates are six numbers, year, month and day of the start and then of the end. They are
    // not checked here, so impossible dates reach the register.
    int periodic(const std::string& flag, std::vector<int> dates) {
        ParamList params{U(flag)};
        for (int value : dates) {
            params.push_back(U(std::to_string(value)));
        }
        return statusOfSend("#o", params);
    }
};

TEST_F(Reports, ReportsKeepTheRegisterBusyForTheSetTime) {
    model.setReportBusyMs(2500);
    // The order matters: the daily report comes first so that the periodic report for March finds
    // a record.
    const struct {
        std::string request;
        int busyMs;
    } cases[] = {
        {request("#z", nowFields()), 2500},
        {request("#w"), 2500},
        {request("#o", {U("1"), U("24"), U("3"), U("1"), U("24"), U("3"), U("31")}), 2500},
        {request("$c"), 0},
        {request("#z", dateTimeFields(24, 1, 1, 0, 0)), 0}, // refused: no printing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(model.answer(c.request).busyMs, c.busyMs) << c.request;
    }
}

TEST_F(Reports, DailyReportPrintsStoresAndZeroesTheDay) {
    ASSERT_EQ(sellAndPay("Hleb", 12000, 1000, 1, 12000), 0);
    ASSERT_EQ(dailyReport(), 0);
    const auto& memory = model.fiscalMemory();
    // Stops the test here if no record was stored, since records[0] is read next.
    ASSERT_EQ(memory.records.size(), 1u);
    EXPECT_EQ(memory.records[0].number, 1);
    EXPECT_EQ(memory.records[0].total, 12000);
    // Index 0 is rate 1, the rate used in the sale.
    EXPECT_EQ(memory.records[0].turnover[0], 12000);
    EXPECT_EQ(memory.records[0].receipts, 1);
    EXPECT_FALSE(model.totalizers().salesToday());
    using ::testing::Contains;
    const auto lines = printedLines(model.roll().text());
    EXPECT_THAT(lines, Contains("DNEVNI IZVESTAJ br. 1"));
    EXPECT_THAT(lines, Contains("A 20.00% 120.00 20.00")); // 120.00 holds 20.00 of 20 % tax
    // A second report on the same day is accepted even without sales, and it takes the next
    // number.
    ASSERT_EQ(dailyReport(), 0);
    EXPECT_THAT(printedLines(model.roll().text()), Contains("DNEVNI IZVESTAJ br. 2"));
}

TEST_F(Reports, DailyReportDateRules) {
    // 30 February is no date at all, so it gets its own status rather than a mismatch.
    EXPECT_EQ(statusOfSend("#z", dateTimeFields(24, 2, 30, 10, 30)), status::kBadDateTime);
    EXPECT_EQ(statusOfSend("#z", dateTimeFields(24, 3, 13, 10, 30)), status::kReportDateMismatch);
    EXPECT_EQ(statusOfSend("#z", dateTimeFields(24, 3, 16, 11, 0)), status::kReportDateMismatch);
    // The only date accepted here, and so the only report stored; the check after the clock change
    // depends on it.
    EXPECT_EQ(statusOfSend("#z", dateTimeFields(24, 3, 14, 11, 0)), 0); // within a day
    // The host clock going back puts the register before its last report.
    host -= 3600;
    EXPECT_EQ(dailyReport(), status::kRegisterDateEarlier);
}

TEST_F(Reports, TheFiscalMemoryTakesTwoThousandDailyReports) {
    // The loop runs to the memory's own capacity constant, so it follows a change of that
    // constant.
    for (std::size_t i = 0; i < dravlin::sim::FiscalMemory::kCapacity; ++i) {
        // An assertion stops at the first failure instead of repeating it for every remaining
        // report.
        ASSERT_EQ(dailyReport(), 0);
    }
    // A full memory refuses the report instead of overwriting an old record.
    EXPECT_EQ(dailyReport(), status::kDailyReportFailed);
}

TEST_F(Reports, PeriodicReportRules) {
    ASSERT_EQ(dailyReport(), 0); // 2024-03-15
    struct Case {
        std::string flag;
        std::vector<int> dates;
        int status;
    };
    // Both ends of a period count, so the single day 15 March finds the report. The last two cases
    // miss it by one day on either side. Reversed or impossible dates are a bad period, not an
    // empty one.
    const Case cases[] = {
        {"1", {24, 3, 15, 24, 3, 15}, 0},
        {"0", {24, 1, 1, 24, 12, 31}, 0},
        {"2", {24, 1, 1, 24, 12, 31}, status::kBadParameter},
        {"1", {24, 12, 31, 24, 1, 1}, status::kBadPeriod},
        {"1", {24, 2, 30, 24, 3, 31}, status::kBadPeriod},
        {"1", {24, 1, 1, 24, 13, 1}, status::kBadPeriod},
        {"1", {24, 3, 16, 24, 12, 31}, status::kNoReportsInPeriod},
        {"1", {23, 1, 1, 24, 3, 14}, status::kNoReportsInPeriod},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(periodic(c.flag, c.dates), c.status)
            << c.flag << " " << c.dates[0] << "-" << c.dates[1] << "-" << c.dates[2];
    }
    using ::testing::Contains;
    // The two accepted cases print under different headings, and the dates on the roll are those
    // of the second.
    const auto lines = printedLines(model.roll().text());
    EXPECT_THAT(lines, Contains("PERIODICNI IZVESTAJ"));
    EXPECT_THAT(lines, Contains("NEFISKALNI PERIODICNI IZVESTAJ"));
    EXPECT_THAT(lines, Contains("od 01.01.2024 do 31.12.2024"));
}

TEST_F(Reports, InterimReportPrintsTheDayWithoutZeroingIt) {
    ASSERT_EQ(sellAndPay("Hleb", 12000, 1000, 1, 12000), 0);
    ASSERT_EQ(statusOfSend("#w"), 0);
    EXPECT_TRUE(model.totalizers().salesToday());
    // Without a stored record, the day's sale is still waiting for its daily report.
    EXPECT_TRUE(model.fiscalMemory().records.empty());
    EXPECT_NE(model.roll().text().find("PRESEK STANJA"), std::string::npos);
}

TEST_F(Reports, TotalizersAreThirteenAmountsWithTwoDecimals) {
    // Compares the raw text, so the tab after the last amount is part of the expected layout.
    EXPECT_EQ(dataOf(send("$t")), "0.00\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\t"
                                  "0.00\t0.00\t0.00\t0.00\t");
    // Rate 9 fills the ninth field, the last of the rates; the same 0.05 appears in both
    // non-fiscal fields at the end.
    ASSERT_EQ(sellAndPay("Voda", 5, 1000, 9, 5), 0);
    EXPECT_EQ(dataOf(send("$t")), "0.00\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\t0.05\t"
                                  "0.00\t0.00\t0.05\t0.05\t");
}

TEST_F(Reports, DisplayLinesAreSetAndClearedAndShownBesideTheRoll) {
    struct Case {
        ParamList params;
        int status;
        std::array<std::string, 2> display;
    };
    // Each case starts from the display the one before it left, so the rows cannot be reordered.
    // Refused requests must leave both lines as they were, and only "2", which clears them, is
    // accepted without a text.
    const Case cases[] = {
        {{U("0"), L("Dobar dan")}, 0, {"Dobar dan", ""}},
        {{U("1"), L("Ukupno 12.50")}, 0, {"Dobar dan", "Ukupno 12.50"}},
        {{U("1"), L("")}, 0, {"Dobar dan", ""}},
        {{U("0"), L(std::string(21, 'x'))}, status::kBadParameter, {"Dobar dan", ""}},
        {{U("3"), L("x")}, status::kBadParameter, {"Dobar dan", ""}},
        {{U("1")}, status::kBadParameter, {"Dobar dan", ""}},
        {{U("2")}, 0, {"", ""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(statusOfSend("#q", c.params), c.status) << request("#q", c.params);
        EXPECT_EQ(model.display(), c.display) << request("#q", c.params);
    }
    // The roll keeps the earlier display lines even though the display itself has been cleared by
    // now.
    const std::string roll = model.roll().text();
    EXPECT_NE(roll.find("[displej] 1: Dobar dan"), std::string::npos);
    EXPECT_NE(roll.find("[displej] 2: Ukupno 12.50"), std::string::npos);
    EXPECT_NE(roll.find("[displej] (obrisan)"), std::string::npos);
}

TEST_F(Reports, InfoPrintStartsWithItsFirstLineAndEndsOnRequest) {
    // The first field selects the style: 0 prints the text as it is, 1 spaces the letters out and
    // centres them, 2 only centres.
    ASSERT_EQ(statusOfSend("#l", {U("0"), L("Prvi red")}), 0);
    ASSERT_EQ(statusOfSend("#l", {U("1"), L("VELIKO")}), 0);
    ASSERT_EQ(statusOfSend("#l", {U("2"), L("sredina")}), 0);
    EXPECT_TRUE(model.infoPrintOpen());
    ASSERT_EQ(statusOfSend("#e"), 0);
    EXPECT_FALSE(model.infoPrintOpen());
    EXPECT_EQ(statusOfSend("#e"), 0); // nothing open: still fine

    const auto& lines = model.roll().lines();
    const std::vector<std::string> printed(lines.begin(), lines.end());
    // Lines are 40 characters wide, so the four letters of the heading get 18 blanks in front.
    auto at = std::find(printed.begin(), printed.end(), std::string(18, ' ') + "INFO");
    ASSERT_NE(at, printed.end());
    // The searches start at the heading, so a line printed before it would not be found.
    EXPECT_NE(std::find(at, printed.end(), "Prvi red"), printed.end());
    // The spaced word has 11 characters; (40 - 11) / 2 gives 14 blanks, rounded down.
    EXPECT_NE(std::find(at, printed.end(), std::string(14, ' ') + "V E L I K O"), printed.end());
    EXPECT_NE(std::find(at, printed.end(), std::string(16, ' ') + "sredina"), printed.end());
    // Exactly one closing line: the second "#e" had nothing to end and must not print it again.
    EXPECT_EQ(
        std::count(printed.begin(), printed.end(), std::string(10, ' ') + "NIJE FISKALNI ISECAK"),
        1);
}

TEST_F(Reports, InfoLineRulesAndTheImplicitEnd) {
    EXPECT_EQ(statusOfSend("#l", {U("3"), L("x")}), status::kBadParameter);
    EXPECT_EQ(statusOfSend("#l", {U("x"), L("x")}), status::kBadParameter);
    // 41 characters are one too many; the next request shows that 40 still fit.
    EXPECT_EQ(statusOfSend("#l", {U("0"), L(std::string(41, 'x'))}), status::kBadParameter);
    ASSERT_EQ(statusOfSend("#l", {U("0"), L(std::string(40, 'x'))}), 0);
    // Reads and the display leave it open; a receipt ends it first.
    send("$c");
    send("#q", {U("2")});
    EXPECT_TRUE(model.infoPrintOpen());
    // The receipt is accepted although the info print is open, because opening it ends the print.
    ASSERT_EQ(statusOfSend("*t", {L("1"), L("Pera")}), 0);
    EXPECT_FALSE(model.infoPrintOpen());
}

} // namespace
