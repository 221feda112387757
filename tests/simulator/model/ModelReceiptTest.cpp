// Receipts: lines, voids, subtotal, payment, cancelling, and how they move the totalizers.
#include "SimTestSupport.h"
#include "StatusCodes.h"

#include <vector>

using namespace simtest;
namespace status = dravlin::status;

namespace {

// Takes receipts from opening to payment or cancellation and checks the statuses, the printed roll
// and the totalizers. A receipt opens with "*t", takes lines with "*l" and voids with "*s",
// reports its subtotal with "*u" and ends with "*e" or "*x"; outside that span these commands are
// refused. Amounts travel as whole hundredths and quantities as whole thousandths, so "4550" and
// "2000" mean 45.50 and 2.000. Totals move when a receipt is paid, not when it is cancelled.
class Receipts : public ModelTest {
protected:
    // The numbers are passed as text so that tables can also send malformed values such as "abc"
    // or an empty field.
    int sell(const std::string& name, const std::string& price, const std::string& quantity,
             const std::string& rate, const std::string& unit) {
        return statusOfSend("*l", {L(name), T(price), T(quantity), U(rate), U(unit)});
    }
    int open() { return statusOfSend("*t", {L("1"), L("Pera")}); }
    int pay(const std::string& cash, const std::string& check, const std::string& card) {
        return statusOfSend("*e", {T(cash), T(check), T(card)});
    }
    // Each popField call takes one amount off the front of data, which is what ends the loop. The
    // amounts stay text, so their two decimals are compared as well.
    std::vector<std::string> totalizers() {
        std::string data = dataOf(send("$t"));
        std::vector<std::string> fields;
        while (!data.empty()) {
            fields.push_back(dravlin::popField(data, '\t'));
        }
        return fields;
    }
};

TEST_F(Receipts, AReceiptSellsVoidsPaysAndMovesTheTotalizers) {
    ASSERT_EQ(open(), 0);
    ASSERT_EQ(sell("Hleb", "4550", "2000", "2", "0"), 0); // 91.00 at G
    ASSERT_EQ(sell("Sok", "9900", "1500", "1", "4"), 0);  // 148.50 at A
    // Takes back 1.000 of the 2.000 sold, leaving 45.50 of the 91.00.
    ASSERT_EQ(statusOfSend("*s", {L("Hleb"), T("4550"), T("1000")}), 0);
    EXPECT_EQ(send("*u"), "*u19400"); // 45.50 + 148.50
    // 200.00 in cash against 194.00 gives the 6.00 change expected on the roll.
    ASSERT_EQ(pay("20000", "0", "0"), 0);
    EXPECT_EQ(model.openReceipt(), nullptr);

    // The first nine fields are the rates, so rate 1 (A) is in field 0 and rate 2 (G) in field 1.
    // Then come the fiscal total and today's, and the non-fiscal total and today's.
    const std::vector<std::string> expected = {"148.50", "45.50",  "0.00",  "0.00", "0.00",
                                               "0.00",   "0.00",   "0.00",  "0.00", "0.00",
                                               "0.00",   "194.00", "194.00"}; // not fiscalized yet:
                                                                              // non-fiscal totals
    EXPECT_EQ(totalizers(), expected);

    const auto lines = printedLines(model.roll().text());
    for (const char* printed : {"Hleb 91.00 G", "STORNO Hleb -45.50 G", "Sok 148.50 A",
                                "UKUPNO 194.00", "Kusur 6.00", "NEFISKALNI RACUN"}) {
        EXPECT_THAT(lines, ::testing::Contains(printed));
    }
}

TEST_F(Receipts, FiscalReceiptsCountInTheFiscalTotalsAndTheDailyReportZeroesTheDay) {
    // This sale comes before "#k" and therefore counts as non-fiscal.
    ASSERT_EQ(sellAndPay("Hleb", 10000, 1000, 1, 10000), 0);
    // Clears the day, so that the 100.00 no longer shows in the rate A total checked below.
    ASSERT_EQ(dailyReport(), 0);
    ASSERT_EQ(statusOfSend("#u", {L("DR1")}), 0);
    // "#k" takes the date and time fields followed by one text; receipts after it count as fiscal.
    ParamList params = nowFields();
    params.push_back(L("123456789"));
    ASSERT_EQ(statusOfSend("#k", params), 0);
    ASSERT_EQ(sellAndPay("Hleb", 2500, 2000, 1, 5000), 0);

    std::vector<std::string> totals = totalizers();
    // Asserted rather than expected, because the indexing below would run past a shorter vector.
    ASSERT_EQ(totals.size(), 13u);
    EXPECT_EQ(totals[0], "50.00");
    EXPECT_EQ(totals[9], "50.00");   // fiscal total
    EXPECT_EQ(totals[10], "50.00");  // fiscal today
    EXPECT_EQ(totals[11], "100.00"); // non-fiscal total
    EXPECT_EQ(totals[12], "0.00");   // non-fiscal today: zeroed by the daily report
    EXPECT_THAT(printedLines(model.roll().text()), ::testing::Contains("FISKALNI RACUN"));

    // The second report clears the day's figures but keeps the running fiscal total of 50.00.
    ASSERT_EQ(dailyReport(), 0);
    totals = totalizers();
    EXPECT_EQ(totals[0], "0.00");
    EXPECT_EQ(totals[9], "50.00");
    EXPECT_EQ(totals[10], "0.00");
}

TEST_F(Receipts, LineAmountsRoundHalfAwayFromZero) {
    struct Case {
        std::int64_t price, quantity, amount;
    };
    // The amount is price times quantity over 1000: 100 x 5 gives 0.5 and rounds to 1, 333 x 1500
    // gives 499.5 and rounds to 500. The last product, 99999999000, needs more than 32 bits.
    const Case cases[] = {
        {4550, 2000, 9100},         {100, 1, 0},      {100, 5, 1},
        {333, 1500, 500},           {199, 2500, 498}, {1, 999, 1},
        {99999999, 1000, 99999999},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dravlin::sim::lineAmount(c.price, c.quantity), c.amount)
            << c.price << " x " << c.quantity;
    }
}

TEST_F(Receipts, SaleLineRules) {
    // Programmed before the receipt opens, because an open receipt blocks "#r". Selling "Mleko"
    // must then repeat rate 2 and unit 4, while the price may differ.
    ASSERT_EQ(statusOfSend("#r", {L("Mleko"), T("13900"), U("2"), U("4")}), 0);
    struct Case {
        std::string name, price, quantity, rate, unit;
        int status;
    };
    // One receipt serves the whole table, since a refused line does not close it. In the last case
    // price and quantity are each acceptable, but 999,999.99 x 2.000 is too large an amount.
    const Case cases[] = {
        {"Hleb", "4550", "1000", "2", "0", 0},
        {"Mleko", "15000", "1000", "2", "4", 0}, // a programmed article at another price
        {"", "100", "1000", "1", "0", status::kBadArticleName},
        {std::string(33, 'x'), "100", "1000", "1", "0", status::kBadArticleName},
        {"Ta\x01", "100", "1000", "1", "0", status::kBadArticleName},
        {"Hleb", "abc", "1000", "1", "0", status::kBadParameter},
        {"Hleb", "100", "", "1", "0", status::kBadParameter},
        {"Hleb", "100", "0", "1", "0", status::kQuantityTooSmall},
        {"Hleb", "100", "-1000", "1", "0", status::kQuantityTooSmall},
        {"Hleb", "100", "100000000", "1", "0", status::kQuantityFormat},
        {"Hleb", "100", "1000", "0", "0", status::kWrongArticleData},
        {"Hleb", "100", "1000", "10", "0", status::kWrongArticleData},
        {"Hleb", "100", "1000", "1", "8", status::kWrongArticleData},
        {"Mleko", "13900", "1000", "1", "4", status::kWrongArticleData},
        {"Mleko", "13900", "1000", "2", "0", status::kWrongArticleData},
        {"Hleb", "0", "1000", "1", "0", status::kAmountOutOfRange},
        {"Hleb", "-100", "1000", "1", "0", status::kAmountOutOfRange},
        {"Hleb", "100000000", "1000", "1", "0", status::kAmountOutOfRange},
        {"Hleb", "100", "1", "1", "0", status::kAmountOutOfRange}, // 0.001 x 1.00 is 0.00
        {"Hleb", "99999999", "2000", "1", "0", status::kAmountOutOfRange},
    };
    ASSERT_EQ(open(), 0);
    for (const auto& c : cases) {
        EXPECT_EQ(sell(c.name, c.price, c.quantity, c.rate, c.unit), c.status)
            << c.name << " " << c.price << " " << c.quantity << " " << c.rate << " " << c.unit;
    }
}

TEST_F(Receipts, AReceiptHoldsAtMostOneHundredLinesAndTenMillion) {
    ASSERT_EQ(open(), 0);
    for (int i = 0; i < 10; ++i) { // 9,999,999.90
        ASSERT_EQ(sell("Zlato", "99999999", "1000", "1", "0"), 0);
    }
    // An eleventh line would bring the receipt to 10,999,999.89, above ten million.
    EXPECT_EQ(sell("Zlato", "99999999", "1000", "1", "0"), status::kAmountOutOfRange);
    // The first receipt has to end before another "*t" is accepted.
    ASSERT_EQ(statusOfSend("*x"), 0);
    ASSERT_EQ(open(), 0);
    // A hundred lines of 1.00 come to only 100.00, so the refusal that follows is about the number
    // of lines and not the amount.
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(sell("Hleb", "100", "1000", "1", "0"), 0);
    }
    EXPECT_EQ(sell("Hleb", "100", "1000", "1", "0"), status::kTooManyLines);
}

TEST_F(Receipts, VoidRules) {
    ASSERT_EQ(open(), 0);
    ASSERT_EQ(sell("Hleb", "4550", "2000", "2", "0"), 0);
    struct Case {
        std::string name, price, quantity;
        int status;
    };
    // A void must match a sold name and price and may not exceed what is left. The order counts:
    // of 2000 sold, 1500 are voided, 501 is then too many and 500 uses up the rest.
    const Case cases[] = {
        {"Hleb", "4550", "0", status::kQuantityTooSmall},
        {"Hleb", "4550", "x", status::kBadParameter},
        {"Kifla", "4550", "1000", status::kVoidMismatch},
        {"Hleb", "4500", "1000", status::kVoidMismatch},
        {"Hleb", "4550", "2001", status::kVoidMismatch},
        {"Hleb", "4550", "1500", 0},
        {"Hleb", "4550", "501", status::kVoidMismatch}, // only 0.500 left
        {"Hleb", "4550", "500", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(statusOfSend("*s", {L(c.name), T(c.price), T(c.quantity)}), c.status)
            << c.name << " " << c.price << " " << c.quantity;
    }
    // A subtotal of zero confirms that the refused voids took nothing off.
    EXPECT_EQ(send("*u"), "*u0");
}

TEST_F(Receipts, PaymentRules) {
    struct Case {
        std::string cash, check, card;
        int status;
    };
    // The receipt is for 100.00. Check and card may not exceed it together: 50.00 and 50.01 are
    // refused for the one extra hundredth.
    const Case cases[] = {
        {"9999", "0", "0", status::kCannotClose},    // short by 0.01
        {"0", "5000", "5001", status::kCannotClose}, // change only in cash
        {"0", "0", "10001", status::kCannotClose},   //
        {"-1", "0", "20000", status::kBadParameter}, //
        {"10000", "x", "0", status::kBadParameter},  //
        {"5000", "2000", "3000", 0},                 // exact, mixed
    };
    for (const auto& c : cases) {
        // Each case gets its own register, so an accepted payment cannot affect another case.
        Register fresh;
        fresh.send("*t", {L("1"), L("Pera")});
        fresh.send("*l", {L("Hleb"), T("10000"), T("1000"), U("1"), U("0")});
        EXPECT_EQ(fresh.statusOfSend("*e", {T(c.cash), T(c.check), T(c.card)}), c.status)
            << c.cash << " " << c.check << " " << c.card;
        // A refused payment leaves the receipt open for another try.
        EXPECT_EQ(fresh.model.openReceipt() != nullptr, c.status != 0);
    }
}

TEST_F(Receipts, AnEmptyReceiptCannotBePaidButCanBeCancelled) {
    ASSERT_EQ(open(), 0);
    // Zero would cover a total of zero, so it is the lack of lines that prevents the payment.
    EXPECT_EQ(pay("0", "0", "0"), status::kCannotClose);
    EXPECT_EQ(pay("100", "0", "0"), status::kCannotClose);
    // Neither refused payment closed the receipt, so there is still one to cancel.
    EXPECT_EQ(statusOfSend("*x"), 0);
    EXPECT_NE(model.roll().text().find("PONISTEN RACUN"), std::string::npos);
}

TEST_F(Receipts, ReceiptCommandsNeedAnOpenReceipt) {
    // The requests are complete, so only the missing receipt can be the reason for refusal.
    const std::string cases[] = {
        request("*l", {L("Hleb"), T("100"), T("1000"), U("1"), U("0")}),
        request("*s", {L("Hleb"), T("100"), T("1000")}),
        request("*u"),
        request("*e", {T("100"), T("0"), T("0")}),
        request("*x"),
    };
    for (const auto& r : cases) {
        EXPECT_EQ(statusOf(model.handle(r)), status::kNoTransaction) << r;
    }
    // A cancelled receipt is closed: selling again needs a new "*t".
    ASSERT_EQ(open(), 0);
    ASSERT_EQ(statusOfSend("*x"), 0);
    EXPECT_EQ(sell("Hleb", "100", "1000", "1", "0"), status::kNoTransaction);
}

TEST_F(Receipts, CancelledReceiptsMoveNothing) {
    ASSERT_EQ(open(), 0);
    ASSERT_EQ(sell("Hleb", "100", "1000", "1", "0"), 0);
    ASSERT_EQ(statusOfSend("*x"), 0);
    // Read from the model directly; the non-fiscal total is the one to watch, because this
    // register has not been fiscalized.
    EXPECT_EQ(model.totalizers().receiptsToday, 0);
    EXPECT_EQ(model.totalizers().nonFiscalTotal, 0);
}

TEST_F(Receipts, ReceiptNumbersRiseAndThePrintShowsRegisterAndCashier) {
    ASSERT_EQ(sellAndPay("Hleb", 100, 1000, 1, 100), 0);
    // Left open on purpose: openReceipt is dereferenced next, and the number, register and cashier
    // must already be on the roll before any line is sold.
    ASSERT_EQ(statusOfSend("*t", {L("7"), L("Mika")}), 0);
    EXPECT_EQ(model.openReceipt()->number(), 2);
    const std::string roll = model.roll().text();
    EXPECT_NE(roll.find("Racun br. 000002"), std::string::npos);
    EXPECT_NE(roll.find("Kasa: 7"), std::string::npos);
    EXPECT_NE(roll.find("Kasir: Mika"), std::string::npos);
}

} // namespace
