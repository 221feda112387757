// Clock, tax rates, header and advertising lines, fiscalization.
#include "SimTestSupport.h"
#include "StatusCodes.h"

#include <functional>

using namespace simtest;
namespace status = dravlin::status;

namespace {

// Sends the requests that set the clock, tax rates, header and advertising lines and the fiscal
// identity, and checks the statuses, the values read back and the text on the roll. The helpers
// put the register's current date and time in front of the rates or the tax number, as those
// requests expect. The fixture's host time drives the register's clock, so tests move it to let
// time pass. Sales, daily reports and fiscalization change what later requests may do, so their
// order within a test is part of what is tested.
class Config : public ModelTest {
protected:
    std::string ratesData() { return dataOf(send("$v")); }
    int writeRates(const std::vector<std::string>& rates) {
        ParamList params = nowFields();
        // The rates are passed on as text, so tests can send values that are not numbers.
        for (const auto& rate : rates) {
            params.push_back(T(rate));
        }
        return statusOfSend("#v", params);
    }
    void fiscalizeReady() {
        // The identity has to come first: without it fiscalization is refused with
        // kNoFiscalMemoryId.
        ASSERT_EQ(statusOfSend("#u", {L("DR123456")}), 0);
        ASSERT_EQ(fiscalizeWith("123456789"), 0);
    }
    int fiscalizeWith(const std::string& taxNumber) {
        ParamList params = nowFields();
        params.push_back(L(taxNumber));
        return statusOfSend("#k", params);
    }
};

TEST_F(Config, ClockReadsTheHostTimeWithTheYearFrom2000AndTicks) {
    // The year is sent less 2000 and without leading zeros, so 2024 reads as 24 and March as 3.
    EXPECT_EQ(send("$c"), "$C24\x1F"
                          "3\x1F"
                          "15\x1F"
                          "10\x1F"
                          "30\x1F");
    // Ninety minutes in seconds: 10:30 becomes 12:00, and the minute reads as a single "0".
    host += 90 * 60;
    EXPECT_EQ(dataOf(send("$c")), "24\x1F"
                                  "3\x1F"
                                  "15\x1F"
                                  "12\x1F"
                                  "0\x1F");
}

TEST_F(Config, ClockSetKeepsTickingFromTheNewTime) {
    ASSERT_EQ(statusOfSend("#c", dateTimeFields(5, 10, 18, 9, 5)), 0);
    EXPECT_EQ(dataOf(send("$c")), "5\x1F"
                                  "10\x1F"
                                  "18\x1F"
                                  "9\x1F"
                                  "5\x1F");
    // One day later on the host is one day later on the register too, although its date was set
    // years apart from the host's.
    host += 24 * 3600;
    EXPECT_EQ(dataOf(send("$c")), "5\x1F"
                                  "10\x1F"
                                  "19\x1F"
                                  "9\x1F"
                                  "5\x1F");
}

TEST_F(Config, BadDatesAreRefused) {
    // Each case breaks one rule: the month above or below its range, 29 February in a year that is
    // not a leap year, 31 April, hour 24, minute 60, a year outside two digits, and text in place
    // of a number.
    const ParamList cases[] = {
        dateTimeFields(24, 13, 1, 0, 0),          dateTimeFields(24, 0, 1, 0, 0),
        dateTimeFields(23, 2, 29, 0, 0),          dateTimeFields(24, 4, 31, 0, 0),
        dateTimeFields(24, 1, 1, 24, 0),          dateTimeFields(24, 1, 1, 0, 60),
        dateTimeFields(100, 1, 1, 0, 0),          dateTimeFields(-1, 1, 1, 0, 0),
        {U("x"), U("1"), U("1"), U("0"), U("0")},
    };
    for (const auto& params : cases) {
        EXPECT_EQ(statusOfSend("#c", params), status::kBadDateTime) << request("#c", params);
    }
    // 2024 is a leap year, so its 29 February passes where that of 2023 did not.
    EXPECT_EQ(statusOfSend("#c", dateTimeFields(24, 2, 29, 23, 59)), 0);
}

TEST_F(Config, HourShiftMovesOneHourEitherWayAndRefusesOtherDirections) {
    ASSERT_EQ(statusOfSend("#t", {U("1")}), 0);
    EXPECT_EQ(model.clock().now().hour, 11);
    ASSERT_EQ(statusOfSend("#t", {U("0")}), 0);
    // The second step back starts from the original 10 o'clock and so ends at 9.
    ASSERT_EQ(statusOfSend("#t", {U("0")}), 0);
    EXPECT_EQ(model.clock().now().hour, 9);
    // "+1" is refused although it has the value of the accepted "1", and so is an empty direction.
    for (const char* direction : {"2", "-1", "", "+1"}) {
        EXPECT_EQ(statusOfSend("#t", {U(direction)}), status::kWrongHourShift) << direction;
    }
}

TEST_F(Config, ClockCannotGoBackBeforeTheLastDailyReport) {
    ASSERT_EQ(dailyReport(), 0);
    EXPECT_EQ(statusOfSend("#c", dateTimeFields(24, 3, 14, 10, 30)), status::kDateBeforeFiscal);
    // One hour back from 10:30 would be 9:30, before the report just made.
    EXPECT_EQ(statusOfSend("#t", {U("0")}), status::kDateBeforeFiscal);
    // The moment of the report itself is still allowed, so the limit includes it.
    EXPECT_EQ(statusOfSend("#c", dateTimeFields(24, 3, 15, 10, 30)), 0);
    EXPECT_EQ(statusOfSend("#t", {U("1")}), 0);
}

TEST_F(Config, TaxRatesReadAsNineTabFieldsAndWriteBack) {
    EXPECT_EQ(ratesData(), "2000\t1000\t0\t0\t0\t0\t0\t0\t0\t");
    // 10000 is the highest rate accepted; the next test shows 10001 refused.
    ASSERT_EQ(writeRates({"1800", "800", "0", "0", "0", "0", "0", "0", "10000"}), 0);
    EXPECT_EQ(ratesData(), "1800\t800\t0\t0\t0\t0\t0\t0\t10000\t");
    // Changing the rates also prints them on the roll.
    EXPECT_NE(model.roll().text().find("PORESKE STOPE"), std::string::npos);
}

TEST_F(Config, TaxRateRulesBeforeFiscalization) {
    struct Case {
        std::vector<std::string> rates;
        int status;
    };
    const Case cases[] = {
        {{"10001", "0", "0", "0", "0", "0", "0", "0", "0"}, status::kBadRates},
        {{"-1", "0", "0", "0", "0", "0", "0", "0", "0"}, status::kBadRates},
        {{"abc", "0", "0", "0", "0", "0", "0", "0", "0"}, status::kBadRates},
        // the same rates again are fine while the register is not fiscal
        {{"2000", "1000", "0", "0", "0", "0", "0", "0", "0"}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(writeRates(c.rates), c.status) << c.rates[0];
    }
    ParamList badDate = dateTimeFields(24, 2, 30, 0, 0);
    // Nine valid rates, so the date of 30 February is the one thing wrong.
    for (int i = 0; i < 9; ++i) {
        badDate.push_back(T("0"));
    }
    EXPECT_EQ(statusOfSend("#v", badDate), status::kBadDateTime);
}

TEST_F(Config, FiscalRegisterLimitsRateChanges) {
    fiscalizeReady();
    // The same rates were accepted before fiscalization and are refused after it.
    EXPECT_EQ(writeRates({"2000", "1000", "0", "0", "0", "0", "0", "0", "0"}), status::kSameRates);
    ASSERT_EQ(sellAndPay("Hleb", 100, 1000, 1, 100), 0);
    EXPECT_EQ(writeRates({"1800", "800", "0", "0", "0", "0", "0", "0", "0"}),
              status::kCountersNotZero);
    // The sale blocks new rates until this report has cleared the counters.
    ASSERT_EQ(dailyReport(), 0);
    for (int change = 1; change <= dravlin::sim::FiscalMemory::kRateChangeLimit; ++change) {
        // The first rate is the number of the change, so it differs from one round to the next and
        // is not refused as the same rates. All changes up to the limit must pass, so
        // fiscalization itself does not use one up.
        ASSERT_EQ(writeRates({std::to_string(change), "0", "0", "0", "0", "0", "0", "0", "0"}), 0);
    }
    // These rates are valid and new, which leaves the number of changes as the reason for the
    // refusal.
    EXPECT_EQ(writeRates({"9999", "0", "0", "0", "0", "0", "0", "0", "0"}),
              status::kTooManyRateChanges);
}

TEST_F(Config, HeaderAndAdvertLinesRoundTripWithTheirFlags) {
    // Five texts come before five flags. The empty second line keeps its place and reads back as
    // two newlines in a row.
    ASSERT_EQ(statusOfSend("#h", {L("Prodavnica"), L(""), L("Glavna 1"), L("Beograd"), L("PIB"),
                                  U("1"), U("0"), U("0"), U("0"), U("1")}),
              0);
    EXPECT_EQ(dataOf(send("$h")), "Prodavnica\n\nGlavna 1\nBeograd\nPIB\n1\x1F"
                                  "0\x1F"
                                  "0\x1F"
                                  "0\x1F"
                                  "1\x1F");
    ParamList advert;
    for (int i = 1; i <= 7; ++i) {
        advert.push_back(L("Reklama " + std::to_string(i)));
    }
    for (int i = 1; i <= 7; ++i) {
        // Just the second line is flagged, so flags shifted by one place would show in the answer.
        advert.push_back(U(i == 2 ? "1" : "0"));
    }
    ASSERT_EQ(statusOfSend("#i", advert), 0);
    EXPECT_EQ(dataOf(send("$i")), "Reklama 1\nReklama 2\nReklama 3\nReklama 4\nReklama 5\n"
                                  "Reklama 6\nReklama 7\n0\x1F"
                                  "1\x1F"
                                  "0\x1F"
                                  "0\x1F"
                                  "0\x1F"
                                  "0\x1F"
                                  "0\x1F");
}

TEST_F(Config, HeaderAndAdvertLineRules) {
    const std::string line40(40, 'x');
    const std::string line41(41, 'x');
    const std::string line21(21, 'x');
    struct Case {
        std::string code;
        std::string line;
        std::string flag;
        int status;
    };
    // A plain line may have 40 characters, while a flagged one is refused at 21 already. A line
    // that is too long gets a different status in the header than in the advertising, but a bad
    // flag gives kBadParameter in both.
    const Case cases[] = {
        {"#h", line40, "0", 0},
        {"#h", line41, "0", status::kBadHeader},
        {"#h", line21, "1", status::kBadHeader},
        {"#h", "x", "2", status::kBadParameter},
        {"#i", line40, "0", 0},
        {"#i", line41, "0", status::kBadParameter},
        {"#i", line21, "1", status::kBadParameter},
        {"#i", "x", "y", status::kBadParameter},
    };
    for (const auto& c : cases) {
        // The header has five lines and the advertising seven; the line and the flag under test go
        // first and the rest are valid.
        const std::size_t count = c.code == "#h" ? 5 : 7;
        ParamList params;
        for (std::size_t i = 0; i < count; ++i) {
            params.push_back(L(i == 0 ? c.line : ""));
        }
        for (std::size_t i = 0; i < count; ++i) {
            params.push_back(U(i == 0 ? c.flag : "0"));
        }
        EXPECT_EQ(statusOfSend(c.code, params), c.status) << c.code << " " << c.line.size();
    }
}

TEST_F(Config, FiscalizationRules) {
    struct Case {
        const char* what;
        std::function<void(Register&)> prepare;
        std::string taxNumber;
        int status;
    };
    // The identity is enough to make a new register ready, as the "all set" case shows, so its
    // header cannot be empty from the start.
    auto withId = [](Register& r) { r.send("#u", {L("DR123456")}); };
    // A tax number must have nine characters. "12345678A" has nine, so it gets past the length
    // rule and is refused for its letter.
    const Case cases[] = {
        {"no IBFM", [](Register&) {}, "123456789", status::kNoFiscalMemoryId},
        {"short PIB", withId, "12345678", status::kBadTaxNumberLength},
        {"long PIB", withId, "1234567890", status::kBadTaxNumberLength},
        {"empty PIB", withId, "", status::kBadTaxNumberLength},
        {"letters in PIB", withId, "12345678A", status::kBadParameter},
        {"empty header",
         [withId](Register& r) {
             withId(r);
             r.send("#h",
                    {L(""), L(""), L(""), L(""), L(""), U("0"), U("0"), U("0"), U("0"), U("0")});
         },
         "123456789", status::kNoHeader},
        {"sales since the daily report",
         [withId](Register& r) {
             withId(r);
             r.sellAndPay("Hleb", 100, 1000, 1, 100);
         },
         "123456789", status::kCountersNotZero},
        {"all set", withId, "123456789", 0},
    };
    for (const auto& c : cases) {
        // Each case needs a new register, because an identity, a sale, a cleared header or a
        // successful fiscalization would carry over into the next one.
        Register fresh;
        c.prepare(fresh);
        ParamList params = fresh.nowFields();
        params.push_back(L(c.taxNumber));
        EXPECT_EQ(fresh.statusOfSend("#k", params), c.status) << c.what;
    }
}

TEST_F(Config, FiscalMemoryIdRules) {
    // The refused values are an empty one, one with a dash, one of 17 characters and one with a
    // space.
    for (const char* id : {"", "DR-1", "12345678901234567", "DR 12"}) {
        EXPECT_EQ(statusOfSend("#u", {L(id)}), status::kBadParameter) << id;
    }
    EXPECT_EQ(statusOfSend("#u", {L("DR1")}), 0);
    // Before fiscalization the identity may be written again, and the last one counts.
    EXPECT_EQ(statusOfSend("#u", {L("DR123456")}), 0);
    EXPECT_EQ(model.fiscalMemory().fiscalMemoryId, "DR123456");
}

TEST_F(Config, AFiscalizedRegisterRefusesToBeFiscalizedAgainOrToChangeItsIdentity) {
    fiscalizeReady();
    EXPECT_TRUE(model.fiscalMemory().fiscal);
    EXPECT_NE(model.roll().text().find("FISKALIZACIJA"), std::string::npos);
    // Another valid number is used, so the refusal comes from the register being fiscal already.
    EXPECT_EQ(fiscalizeWith("987654321"), status::kNotInFiscalMode);
    EXPECT_EQ(statusOfSend("#u", {L("XY1")}), status::kNotInFiscalMode);
    ASSERT_EQ(sellAndPay("Hleb", 100, 1000, 1, 100), 0);
    // The header is refused for a different reason than the identity: its status points to the
    // sale above, which no daily report has cleared.
    EXPECT_EQ(statusOfSend("#h", {L("Nova"), L(""), L(""), L(""), L(""), U("0"), U("0"), U("0"),
                                  U("0"), U("0")}),
              status::kCountersNotZero);
}

} // namespace
