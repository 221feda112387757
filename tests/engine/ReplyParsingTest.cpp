// What the command methods make of the register's replies, refusals and broken replies, and the
// receipt state that follows from them.
#include "Errors.h"
#include "ScriptedRegister.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <ostream>
#include <string>
#include <vector>

using namespace testkit;
using dravlin::ClockRecord;

namespace {

// Every request is accepted with this reply data.
void answerWith(ScriptedRegister& reg, const std::string& data) {
    reg.answer = [data](const std::string& request) { return accepted(request, data); };
}

TEST(ReadClockReply, FieldsAreYearMonthDayHourMinute) {
    ScriptedRegister reg;
    answerWith(reg, "5" + US + "10" + US + "18" + US + "9" + US + "5" + US);
    ClockRecord expected;
    expected.year = 5;
    expected.month = 10;
    expected.day = 18;
    expected.hour = 9;
    expected.minute = 5;
    EXPECT_EQ(reg.session.readClock(), expected);
}

TEST(ReadTaxRatesReply, NineTabFieldsInRateOrder) {
    ScriptedRegister reg;
    answerWith(reg, "1800" + TAB + "800" + TAB + "0" + TAB + "2000" + TAB + "0" + TAB + "0" + TAB +
                        "0" + TAB + "0" + TAB + "1" + TAB);
    std::array<std::int32_t, 9> rates{};
    reg.session.readTaxRates(rates);
    EXPECT_EQ(rates, (std::array<std::int32_t, 9>{1800, 800, 0, 2000, 0, 0, 0, 0, 1}));
}

struct HeaderCase {
    std::string name;
    std::string data;
    std::array<std::string, 5> lines;
    std::array<bool, 5> flags;
};

void PrintTo(const HeaderCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadHeaderReply : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ReadHeaderReply, GivesLinesThenFlags) {
    ScriptedRegister reg;
    answerWith(reg, GetParam().data);
    std::array<std::string, 5> lines{"x", "x", "x", "x", "x"};
    std::array<bool, 5> flags{true, true, true, true, true};
    reg.session.readHeader(lines, flags);
    EXPECT_EQ(lines, GetParam().lines);
    EXPECT_EQ(flags, GetParam().flags);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ReadHeaderReply,
    ::testing::Values(HeaderCase{"EmptySecondLine",
                                 "DRAVLIN DOO" + LF + LF + "Beograd" + LF + "PIB 100200300" + LF +
                                     "Hvala" + LF + "1" + US + "0" + US + "0" + US + "0" + US +
                                     "1" + US,
                                 {"DRAVLIN DOO", "", "Beograd", "PIB 100200300", "Hvala"},
                                 {true, false, false, false, true}},
                      // Missing lines are empty; the flags after them are still read.
                      HeaderCase{"OnlyThreeLines",
                                 "Prva" + LF + "Druga" + LF + "Treca" + LF + "1" + US + "0" + US +
                                     "0" + US + "0" + US + "1" + US,
                                 {"Prva", "Druga", "Treca", "", ""},
                                 {true, false, false, false, true}},
                      // Only "1" sets a flag; missing flags are false.
                      HeaderCase{"ShortAndOddFlags",
                                 "a" + LF + "b" + LF + "c" + LF + "d" + LF + "e" + LF + "2" + US +
                                     " 1" + US + "1" + US,
                                 {"a", "b", "c", "d", "e"},
                                 {false, false, true, false, false}},
                      // Without an LF the text is no line at all; it is not taken as the first one.
                      HeaderCase{"TextWithoutLineEnds", "Prva", {"", "", "", "", ""}, {}}),
    [](const auto& info) { return info.param.name; });

TEST(ReadAdvertLinesReply, SevenLinesThenSevenFlags) {
    ScriptedRegister reg;
    std::string data;
    for (const char* line : {"Hvala", "na", "", "poseti", "Dravlin", "DOO", "Beograd"}) {
        data += line + LF;
    }
    for (const char* flag : {"0", "1", "0", "0", "0", "0", "1"}) {
        data += flag + US;
    }
    answerWith(reg, data);
    std::array<std::string, 7> lines;
    std::array<bool, 7> flags{};
    reg.session.readAdvertLines(lines, flags);
    EXPECT_EQ(lines, (std::array<std::string, 7>{"Hvala", "na", "", "poseti", "Dravlin", "DOO",
                                                 "Beograd"}));
    EXPECT_EQ(flags, (std::array<bool, 7>{false, true, false, false, false, false, true}));
}

TEST(ReadTotalizersReply, TextsAsReceivedAndAMissingThirteenthIsEmpty) {
    ScriptedRegister reg;
    std::string data;
    for (int i = 1; i <= 12; ++i) {
        data += "00" + std::to_string(i * 100) + ".5" + TAB;
    }
    answerWith(reg, data);
    std::array<std::string, 13> totals;
    totals.fill("x");
    reg.session.readTotalizers(totals);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(totals[i], "00" + std::to_string((i + 1) * 100) + ".5") << i;
    }
    EXPECT_EQ(totals[12], "");
}

struct NumberCase {
    std::string data;
    std::int32_t value;
};

void PrintTo(const NumberCase& c, std::ostream* out) {
    *out << '"' << c.data << '"';
}

class NumberReply : public ::testing::TestWithParam<NumberCase> {};

// The subtotal is the whole reply; the print options and the area size are the first US field.
TEST_P(NumberReply, ReadAsTheCLibraryWouldWithoutOverflow) {
    ScriptedRegister reg;
    answerWith(reg, GetParam().data);
    EXPECT_EQ(reg.session.subtotal(), GetParam().value);
    answerWith(reg, GetParam().data + US + "7" + US);
    EXPECT_EQ(reg.session.readLogoEnabled(), GetParam().value);
    EXPECT_EQ(reg.session.readAdvertEnabled(), GetParam().value);
    EXPECT_EQ(reg.session.memoryAreaSize(0), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Texts, NumberReply,
                         ::testing::Values(NumberCase{"12345", 12345}, NumberCase{"  -4550", -4550},
                                           NumberCase{"+1", 1}, NumberCase{"17.50", 17},
                                           NumberCase{"", 0}, NumberCase{"abc", 0},
                                           NumberCase{"99999999999", INT32_MAX},
                                           NumberCase{"-99999999999", INT32_MIN}));

// A refusal is not an exception: its status digits come back as the reply data and the read
// commands parse them like any other data.
TEST(RefusalAsData, ReadCommandsParseTheStatusDigits) {
    ScriptedRegister reg;
    reg.answer = [](const std::string& request) { return refused(request, 32); };

    ClockRecord clock;
    clock.year = 32;
    EXPECT_EQ(reg.session.readClock(), clock);

    std::array<std::int32_t, 9> rates{};
    reg.session.readTaxRates(rates);
    EXPECT_EQ(rates, (std::array<std::int32_t, 9>{32, 0, 0, 0, 0, 0, 0, 0, 0}));

    std::array<std::string, 5> lines{"x", "x", "x", "x", "x"};
    std::array<bool, 5> flags{true, true, true, true, true};
    reg.session.readHeader(lines, flags);
    EXPECT_EQ(lines, (std::array<std::string, 5>{}));
    EXPECT_EQ(flags, (std::array<bool, 5>{}));

    std::array<std::string, 13> totals;
    totals.fill("x");
    reg.session.readTotalizers(totals);
    std::array<std::string, 13> expectedTotals;
    expectedTotals[0] = "32";
    EXPECT_EQ(totals, expectedTotals);

    EXPECT_EQ(reg.session.subtotal(), 32);
    EXPECT_EQ(reg.session.readLogoEnabled(), 32);
    EXPECT_EQ(dravlin::processLastStatus(), 32);
}

// Accepted without data: the read commands give zeros and empty texts.
TEST(EmptyReplyData, ReadCommandsGiveZerosAndEmptyTexts) {
    ScriptedRegister reg;
    reg.answer = [](const std::string& request) { return accepted(request); };

    EXPECT_EQ(reg.session.readClock(), ClockRecord{});

    std::array<std::int32_t, 9> rates;
    rates.fill(-1);
    reg.session.readTaxRates(rates);
    EXPECT_EQ(rates, (std::array<std::int32_t, 9>{}));

    std::array<std::string, 7> lines;
    lines.fill("x");
    std::array<bool, 7> flags;
    flags.fill(true);
    reg.session.readAdvertLines(lines, flags);
    EXPECT_EQ(lines, (std::array<std::string, 7>{}));
    EXPECT_EQ(flags, (std::array<bool, 7>{}));

    std::array<std::string, 13> totals;
    totals.fill("x");
    reg.session.readTotalizers(totals);
    EXPECT_EQ(totals, (std::array<std::string, 13>{}));

    EXPECT_EQ(reg.session.subtotal(), 0);
    EXPECT_EQ(reg.session.readAdvertEnabled(), 0);
    EXPECT_EQ(reg.session.readArticle("", 4), dravlin::ArticleRecord{});
}

struct ReadCase {
    const char* name;
    void (*read)(dravlin::EcrSession& session);
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

class ReplyNotUnderstood : public ::testing::TestWithParam<ReadCase> {};

// A reply that breaks the echo rules carries nothing the read can stand on: zeros would pass for
// the register's values, so the read fails with the sync error instead. The monitor still shows
// "Exception" and the last status stays the earlier command's.
TEST_P(ReplyNotUnderstood, ReadFailsWithTheSyncError) {
    ScriptedRegister reg;
    std::vector<std::string> monitor;
    reg.session.setMonitorHook([&monitor](std::string text) { monitor.push_back(text); });
    reg.answer = [](const std::string& request) { return refused(request, 4); };
    reg.session.writeClock(ClockRecord{});
    ASSERT_EQ(dravlin::processLastStatus(), 4);
    reg.answer = [](const std::string& request) {
        // "$" for "*" and the letter off by one: no rule takes it
        return std::string{'$', static_cast<char>(request.at(1) + 1)};
    };
    try {
        GetParam().read(reg.session);
        ADD_FAILURE() << "the read returned";
    } catch (const dravlin::CommError& error) {
        EXPECT_EQ(error.code, dravlin::kErrorSync);
    }
    EXPECT_EQ(monitor.back(), "Exception");
    EXPECT_EQ(dravlin::processLastStatus(), 4);
    EXPECT_FALSE(reg.session.lastReplyUnderstood());
}

INSTANTIATE_TEST_SUITE_P(
    Reads, ReplyNotUnderstood,
    ::testing::Values(
        ReadCase{"Clock", [](dravlin::EcrSession& s) { s.readClock(); }},
        ReadCase{"TaxRates",
                 [](dravlin::EcrSession& s) {
                     std::array<std::int32_t, 9> rates{};
                     s.readTaxRates(rates);
                 }},
        ReadCase{"Header",
                 [](dravlin::EcrSession& s) {
                     std::array<std::string, 5> lines;
                     std::array<bool, 5> flags{};
                     s.readHeader(lines, flags);
                 }},
        ReadCase{"AdvertLines",
                 [](dravlin::EcrSession& s) {
                     std::array<std::string, 7> lines;
                     std::array<bool, 7> flags{};
                     s.readAdvertLines(lines, flags);
                 }},
        ReadCase{"Totalizers",
                 [](dravlin::EcrSession& s) {
                     std::array<std::string, 13> totals;
                     s.readTotalizers(totals);
                 }},
        ReadCase{"Article", [](dravlin::EcrSession& s) { s.readArticle("", 4); }},
        ReadCase{"Subtotal", [](dravlin::EcrSession& s) { s.subtotal(); }},
        ReadCase{"LogoEnabled", [](dravlin::EcrSession& s) { s.readLogoEnabled(); }},
        ReadCase{"AdvertEnabled", [](dravlin::EcrSession& s) { s.readAdvertEnabled(); }},
        ReadCase{"MemoryAreaSize", [](dravlin::EcrSession& s) { s.memoryAreaSize(0); }},
        ReadCase{"MemoryArea",
                 [](dravlin::EcrSession& s) {
                     std::int32_t size = 0;
                     s.readMemoryArea(0, size);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// A write keeps its old way: the reply that was not understood is logged and the command returns.
TEST(ReplyNotUnderstood, AWriteReturnsAndSaysSo) {
    ScriptedRegister reg;
    reg.answer = [](const std::string&) { return std::string{"#q"}; };
    EXPECT_NO_THROW(reg.session.writeClock(ClockRecord{}));
    EXPECT_FALSE(reg.session.lastReplyUnderstood());
    reg.answer = {};
    reg.session.writeClock(ClockRecord{});
    EXPECT_TRUE(reg.session.lastReplyUnderstood());
}

// ---- Receipt state as the register sees it.

TEST(ReceiptState, SecondOpeningSendsNothingAndReturnsFalse) {
    ScriptedRegister reg;
    EXPECT_TRUE(reg.session.openReceipt("1", "Pera"));
    EXPECT_FALSE(reg.session.openReceipt("2", "Mika"));
    EXPECT_EQ(reg.requests.size(), 1u);
    EXPECT_TRUE(reg.session.receiptOpen());
}

TEST(ReceiptState, RefusedOpeningStillCountsAsOpen) {
    ScriptedRegister reg;
    reg.answer = [](const std::string& request) { return refused(request, 1); };
    EXPECT_TRUE(reg.session.openReceipt("1", "Pera"));
    EXPECT_TRUE(reg.session.receiptOpen());
    reg.session.sellLine("Hleb", 4550, 1000, 3, 1);
    ASSERT_EQ(reg.requests.size(), 2u);
    EXPECT_EQ(reg.requests[1].substr(0, 2), "*l");
}

TEST(ReceiptState, RefusedPaymentKeepsTheReceiptOpen) {
    ScriptedRegister reg;
    reg.session.setReceiptDefaults("1", "Pera");
    reg.answer = [](const std::string& request) {
        return request.starts_with("*e") ? refused(request, 59) : accepted(request);
    };
    reg.session.sellLine("Hleb", 4550, 2000, 3, 1);
    EXPECT_FALSE(reg.session.payReceipt(10000, 0, 0));
    EXPECT_EQ(dravlin::processLastStatus(), 59);
    EXPECT_TRUE(reg.session.receiptOpen());

    reg.requests.clear();
    reg.session.sellLine("Sok", 9900, 1000, 2, 4);
    ASSERT_EQ(reg.requests.size(), 1u);
    EXPECT_EQ(reg.requests[0].substr(0, 2), "*l");
}

TEST(ReceiptState, RefusedCancelKeepsTheReceiptOpenUnlessNoneIsOpen) {
    // 58: the register has no receipt open (a payment whose reply was lost closed it).
    for (const auto& [status, stillOpen] : {std::pair{59, true}, std::pair{58, false}}) {
        ScriptedRegister reg;
        // A copy: clang 14 cannot capture a structured binding itself.
        reg.answer = [status = status](const std::string& request) {
            return request.starts_with("*x") ? refused(request, status) : accepted(request);
        };
        reg.session.openReceipt("1", "Pera");
        reg.session.cancelReceipt();
        EXPECT_EQ(reg.session.receiptOpen(), stillOpen) << status;
    }
}

TEST(ReceiptState, AcceptedPaymentClosesTheReceipt) {
    ScriptedRegister reg;
    reg.session.openReceipt("1", "Pera");
    EXPECT_TRUE(reg.session.payReceipt(4550, 0, 0));
    EXPECT_FALSE(reg.session.receiptOpen());
}

struct BrokenClosingCase {
    const char* name;
    int statusBefore; // status of the exchange before the closing one
    bool pay;         // the payment, else the cancel
};

void PrintTo(const BrokenClosingCase& c, std::ostream* out) {
    *out << c.name;
}

class ClosingWithBrokenReply : public ::testing::TestWithParam<BrokenClosingCase> {};

// A closing reply that fails the echo checks records no status; the one before, whatever it was,
// says nothing about this payment or cancel, so the receipt stays open and the payment is not
// reported as made.
TEST_P(ClosingWithBrokenReply, KeepsTheReceiptOpen) {
    ScriptedRegister reg;
    const BrokenClosingCase& c = GetParam();
    const std::string closing = c.pay ? "*e" : "*x";
    reg.answer = [&c, closing](const std::string& request) {
        if (request.starts_with(closing)) {
            return std::string{"*q"}; // a letter the closing does not have
        }
        return c.statusBefore == 0 ? accepted(request) : refused(request, c.statusBefore);
    };
    reg.session.openReceipt("1", "Pera");
    if (c.pay) {
        EXPECT_FALSE(reg.session.payReceipt(100, 0, 0));
    } else {
        reg.session.cancelReceipt();
    }
    EXPECT_TRUE(reg.session.receiptOpen());
    EXPECT_EQ(dravlin::processLastStatus(), c.statusBefore);
}

INSTANTIATE_TEST_SUITE_P(Statuses, ClosingWithBrokenReply,
                         ::testing::Values(BrokenClosingCase{"PaymentAfterSuccess", 0, true},
                                           BrokenClosingCase{"PaymentAfterRefusal", 59, true},
                                           BrokenClosingCase{"CancelAfterSuccess", 0, false},
                                           BrokenClosingCase{"CancelAfterRefusal", 57, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A line failure in the opening leaves the receipt closed, so the next sale opens again; once the
// opening got through, a failure in the sale line itself leaves the receipt open.
TEST(ReceiptState, LineFailureInOpeningLeavesItClosed) {
    ScriptedRegister reg;
    reg.session.setReceiptDefaults("1", "Pera");
    reg.garbledReply = 0;
    try {
        reg.session.sellLine("Hleb", 4550, 1000, 3, 1);
        ADD_FAILURE() << "no exception";
    } catch (const dravlin::CommError& e) {
        EXPECT_EQ(e.code, dravlin::kErrorChecksum);
    }
    EXPECT_FALSE(reg.session.receiptOpen());
    EXPECT_EQ(reg.requests.size(), 1u);

    reg.garbledReply = 2; // the sale line after the second opening
    EXPECT_THROW(reg.session.sellLine("Hleb", 4550, 1000, 3, 1), dravlin::CommError);
    ASSERT_EQ(reg.requests.size(), 3u);
    EXPECT_EQ(reg.requests[1].substr(0, 2), "*t");
    EXPECT_TRUE(reg.session.receiptOpen());
}

} // namespace
