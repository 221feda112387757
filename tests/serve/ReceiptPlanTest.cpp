// What a receipt request becomes: the steps in the register's order, amounts as the register
// counts them, one canonical text for every spelling of the same receipt, the register's limits
// held before anything is sent, and the service's small pure helpers.
#include "ReceiptPlan.h"
#include "Cp1250Text.h"
#include "EcrSession.h"
#include "Service.h"
#include "SimulatedLink.h"

#include <gtest/gtest.h>

using namespace dravlin;
using namespace dravlin::serve;
using nlohmann::json;

namespace {

// The request names its lists in the reverse of the order the steps must take: payments, voids,
// lines. A parser that followed the JSON's own order would put the payment first and fail here.
TEST(ReceiptPlanTest, StepsInTheRegistersOrderWithDefaults) {
    const ReceiptPlan plan = parseReceiptRequest(R"({
        "payments":[{"kind":"card","amount":200},{"kind":"cash","amount":100}],
        "voids":[{"name":"Hleb","price":120}],
        "lines":[{"name":"Hleb","price":120,"quantity":2000,"rate":1},
                 {"name":"\u010cokolada","price":99,"quantity":1500,"rate":2,"unit":2}],
        "saleId":"x-1"})");
    // Two sales, one void and one payment. The two payment entries share a single step, because
    // the register is paid once with all the kinds together.
    ASSERT_EQ(plan.steps.size(), 4u);
    EXPECT_EQ(plan.steps[0].kind, ReceiptStep::Kind::Sale);
    EXPECT_EQ(plan.steps[1].name, "\xC8okolada"); // the register's Windows-1250 byte
    EXPECT_EQ(plan.steps[1].unit, 2);
    EXPECT_EQ(plan.steps[2].kind, ReceiptStep::Kind::Void);
    // The void gave no quantity. Quantities count thousandths, so the default 1000 is one piece,
    // and voiding it at 120 takes off 120 and not the whole line of 240.
    EXPECT_EQ(plan.steps[2].quantity, 1000);
    EXPECT_EQ(plan.steps[3].kind, ReceiptStep::Kind::Payment);
    EXPECT_EQ(plan.steps[3].cash, 100);
    EXPECT_EQ(plan.steps[3].card, 200);
    // A kind of payment the request does not name stays at 0 in the combined step.
    EXPECT_EQ(plan.steps[3].check, 0);
    EXPECT_EQ(plan.cashier, "");
    // 240 + 148.5 rounded away from zero - 120
    EXPECT_EQ(plan.totalBefore(1), 240);
    // totalBefore(n) adds up the steps in front of step n, so 2 covers both sales. The second is
    // 99 * 1500 / 1000 = 148.5, counted as 149. Rounding happens on each line, not on the sum.
    EXPECT_EQ(plan.totalBefore(2), 240 + 149);
    EXPECT_EQ(plan.total(), 240 + 149 - 120);
}

TEST(ReceiptPlanTest, OneCanonicalTextForOneReceipt) {
    const std::string plain = canonicalText(
        parseReceiptRequest(R"({"saleId":"a","lines":[{"name":"Caj","price":5,"rate":1}],)"
                            R"("payments":[{"kind":"cash","amount":5}]})"));
    // The same receipt with its keys in another order, a letter written as an escape, the defaults
    // for unit and quantity spelled out and an empty list of voids. None of this may reach the
    // canonical text.
    const std::string spelled = canonicalText(parseReceiptRequest(
        R"({"payments":[{"amount":5,"kind":"cash"}],"saleId":"a",)"
        R"("lines":[{"rate":1,"unit":0,"quantity":1000,"name":"\u0043aj","price":5}],"voids":[]})"));
    // Only the kind of payment differs from the plain text, with the amount unchanged. The two
    // must stay apart, since the journal is given this text when a sale id is claimed.
    const std::string other = canonicalText(
        parseReceiptRequest(R"({"saleId":"a","lines":[{"name":"Caj","price":5,"rate":1}],)"
                            R"("payments":[{"kind":"card","amount":5}]})"));
    EXPECT_EQ(plain, spelled);
    EXPECT_NE(plain, other);
}

TEST(ReceiptPlanTest, RefusalNamesTheField) {
    // A body that must be refused, and the path of the field the refusal has to name.
    struct Case {
        const char* body;
        const char* field;
    };
    // Several bodies hold more than one fault, so the table also pins which is named first: the
    // empty saleId comes before the empty lines, and the unit of -1 before the empty payments. The
    // escapes in these raw strings are read by the JSON parser and not by the compiler. The
    // cashier is a Cyrillic letter, which Windows-1250 cannot hold. A kind given as a number is
    // refused as that field, although the amount is absent too.
    const Case cases[] = {
        {"", "body"},
        {R"({"saleId":"a","lines":[{"name":"x","price":1,"rate":1,"unit":-1}],"payments":[]})",
         "lines[0].unit"},
        {R"({"saleId":"a","lines":[{"name":"x","price":1,"rate":1}],"payments":[{"kind":1}]})",
         "payments[0].kind"},
        {R"({"saleId":"","lines":[],"payments":[]})", "saleId"},
        {R"({"saleId":"a","cashier":"\u0416","lines":[],"payments":[]})", "cashier"},
        {R"({"saleId":"a","lines":[{"name":"\u00ff\u001f","price":1,"rate":1}],"payments":[]})",
         "lines[0].name"},
    };
    for (const Case& c : cases) {
        try {
            parseReceiptRequest(c.body);
            // ADD_FAILURE records the failure without leaving the loop, so the remaining bodies
            // are still tried.
            ADD_FAILURE() << c.body << " was taken";
        } catch (const RequestError& error) {
            EXPECT_EQ(error.field, c.field) << c.body << ": " << error.text;
        }
    }
}

// Price is in hundredths and quantity in thousandths, so the default is one piece. The rate is
// fixed at 1, because no case built with this helper depends on it.
json sale(const std::string& name, std::int64_t price, std::int64_t quantity = 1000) {
    return {{"name", name}, {"price", price}, {"quantity", quantity}, {"rate", 1}};
}

// A void carries no rate: it is matched to a sold line by name and price.
json voidOf(const std::string& name, std::int64_t price, std::int64_t quantity = 1000) {
    return {{"name", name}, {"price", price}, {"quantity", quantity}};
}

json pay(const std::string& kind, std::int64_t amount) {
    return {{"kind", kind}, {"amount", amount}};
}

using Items = std::vector<json>;

// The names run A0, A1 and so on at one price. They have to differ so that a void can pick out a
// single line, as the cases with 99 lines do.
Items sales(std::size_t count, std::int64_t price) {
    Items lines;
    for (std::size_t i = 0; i < count; ++i) {
        lines.push_back(sale("A" + std::to_string(i), price));
    }
    return lines;
}

// Writes the voids even when there are none, which the parser must read the same as an absent
// list. The sale id can be constant because these bodies are only parsed or sent to a fresh
// emulator, never claimed in a journal.
std::string receipt(const Items& lines, const Items& payments, const Items& voids = {}) {
    return json{{"saleId", "L-1"}, {"lines", lines}, {"voids", voids}, {"payments", payments}}
        .dump();
}

// What the register does with the request's receipt sent as it stands, unchecked.
enum class Register { Takes, Refuses };

// One request and two expectations: what the parser says of it and what the register does with it.
// They are kept apart because the parser may be stricter than the register, as in
// VoidRoundsToZero.
struct Limit {
    const char* name;
    std::string body;
    const char* field; // empty: the request is taken
    // Read only by the test that sends the body to the emulator. The repeated-key cases leave it
    // at its default, as they never get there.
    Register verdict = Register::Takes;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Limit.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const Limit& limit, std::ostream* out) {
    *out << limit.name;
}

// The longest name that is taken. One more character gives the refused 33, and the name written
// twice gives the refused 64.
const std::string kName32(32, 'N');
// 32 characters the register holds in 32 bytes, though UTF-8 spells them in 40.
const std::string kName32Wide =
    "\u010c\u0106\u017d\u0160\u0110\u010d\u0107\u017e" + std::string(24, 'n');

// The cases stand in pairs close to each limit, one just inside and one just outside, so that a
// limit moved by one step fails a test. Each body runs through both LimitTest tests. A new case
// therefore needs the parser's field and the register's verdict, and a name of letters and digits
// that no other case has.
std::vector<Limit> limits() {
    using R = Register;
    const Items one{sale("A", 100)};
    // Ten lines, each at the largest amount a line may have, come to 999,999,990.
    const Items ten = sales(10, 99'999'999); // 9,999,999.90
    // Adding 9 gives 999,999,999, the largest total that is taken.
    Items tenAndNine = ten;
    tenAndNine.push_back(sale("B", 9));
    // Adding 10 gives 1,000,000,000. The refusal names lines[10], the line that crosses the limit,
    // and not the ten before it.
    Items tenAndTen = ten;
    tenAndTen.push_back(sale("B", 10));
    const Items cash100{pay("cash", 100)};
    // Worked numbers: 1 * 499 / 1000 rounds to 0 and is refused, while 500 rounds up to 1. For
    // voids, sold lines of equal name and price are pooled: 2000 + 1000 sold, less 1500 and 1000,
    // leaves 500, so a third void of 501 is refused. VoidsToZero goes 150, 100, 0 and fails at
    // voids[1], because the total must stay above zero after each void. With 99 sales a second
    // void is the 101st line, and the refusal names the voids, as the sales alone fit.
    return {
        // Price and the line's amount after rounding (half away from zero).
        {"PriceZero", receipt({sale("A", 0)}, cash100), "lines[0].price", R::Refuses},
        {"LineRoundsToZero", receipt({sale("A", 1, 499)}, cash100), "lines[0].price", R::Refuses},
        {"LineRoundsUpToOneHundredth", receipt({sale("A", 1, 500)}, {pay("cash", 1)}), "",
         R::Takes},
        {"LineOverItsLimit", receipt({sale("A", 99'999'999, 1001)}, cash100), "lines[0].price",
         R::Refuses},
        {"LineAtItsLimit", receipt({sale("A", 99'999'999)}, {pay("cash", 99'999'999)}), "",
         R::Takes},
        {"TotalOverItsLimit", receipt(tenAndTen, {pay("cash", 1'000'000'000)}), "lines[10].price",
         R::Refuses},
        {"TotalAtItsLimit", receipt(tenAndNine, {pay("cash", 999'999'999)}), "", R::Takes},
        // The payment covers the total, change only in cash.
        {"PaymentZero", receipt(one, {pay("cash", 0)}), "payments[0].amount", R::Refuses},
        {"CashBelowTheTotal", receipt(one, {pay("cash", 99)}), "payments[0].amount", R::Refuses},
        {"CashAndCardBelowTheTotal", receipt(one, {pay("card", 50), pay("cash", 49)}),
         "payments[1].amount", R::Refuses},
        {"CashEqualToTheTotal", receipt(one, {pay("cash", 100)}), "", R::Takes},
        {"CashAboveTheTotal", receipt(one, {pay("cash", 500)}), "", R::Takes},
        {"CardAboveTheTotal", receipt(one, {pay("card", 101)}), "payments[0].amount", R::Refuses},
        {"CheckAndCardAboveTheTotal", receipt(one, {pay("check", 60), pay("card", 41)}),
         "payments[1].amount", R::Refuses},
        {"CardEqualToTheTotal", receipt(one, {pay("card", 100)}), "", R::Takes},
        {"CardAndCashOverTheTotal", receipt(one, {pay("card", 100), pay("cash", 20)}), "",
         R::Takes},
        // A void names a line of this receipt, by name and price, for what is left of it.
        {"VoidOfAnotherName", receipt(one, cash100, {voidOf("B", 100)}), "voids[0].name",
         R::Refuses},
        {"VoidAtAnotherPrice", receipt(one, cash100, {voidOf("A", 90)}), "voids[0].price",
         R::Refuses},
        {"VoidOfMoreThanSold", receipt({sale("A", 100, 2000)}, cash100, {voidOf("A", 100, 2001)}),
         "voids[0].quantity", R::Refuses},
        {"VoidsTogetherMoreThanSold",
         receipt({sale("A", 100, 2000), sale("A", 100, 1000)}, cash100,
                 {voidOf("A", 100, 1500), voidOf("A", 100, 1000), voidOf("A", 100, 501)}),
         "voids[2].quantity", R::Refuses},
        {"VoidsToZero",
         receipt({sale("A", 100), sale("B", 50)}, cash100, {voidOf("B", 50), voidOf("A", 100)}),
         "voids[1]", R::Refuses},
        // 0.01 sold, 0.0005 voided twice: each void rounds up to 0.01.
        {"VoidsToBelowZeroByRounding",
         receipt({sale("A", 1, 1000)}, cash100, {voidOf("A", 1, 500), voidOf("A", 1, 500)}),
         "voids[0]", R::Refuses},
        {"VoidOfPartLeavingAHundredth",
         receipt({sale("A", 2)}, {pay("cash", 1)}, {voidOf("A", 2, 500)}), "", R::Takes},
        // The register takes it, but its subtotal could not tell whether it was made.
        {"VoidRoundsToZero", receipt({sale("A", 1, 2000)}, cash100, {voidOf("A", 1, 1)}),
         "voids[0].price", R::Takes},
        // The receipt's lines, sales and voids together.
        {"Lines100", receipt(sales(100, 1), {pay("cash", 100)}), "", R::Takes},
        {"Lines101", receipt(sales(101, 1), {pay("cash", 101)}), "lines", R::Refuses},
        {"Lines150", receipt(sales(150, 1), {pay("cash", 150)}), "lines", R::Refuses},
        {"Lines200", receipt(sales(200, 1), {pay("cash", 200)}), "lines", R::Refuses},
        {"Lines99AndAVoid", receipt(sales(99, 1), {pay("cash", 98)}, {voidOf("A0", 1)}), "",
         R::Takes},
        {"Lines99AndTwoVoids",
         receipt(sales(99, 1), {pay("cash", 97)}, {voidOf("A0", 1), voidOf("A1", 1)}), "voids",
         R::Refuses},
        // Article names as the register holds them.
        {"Name32", receipt({sale(kName32, 100)}, cash100), "", R::Takes},
        {"Name33", receipt({sale(kName32 + "N", 100)}, cash100), "lines[0].name", R::Refuses},
        {"Name64", receipt({sale(kName32 + kName32, 100)}, cash100), "lines[0].name", R::Refuses},
        {"Name32InTwoByteCharacters",
         R"({"saleId":"L-1","lines":[{"name":")" + kName32Wide +
             R"(","price":100,"rate":1}],"payments":[{"kind":"cash","amount":100}]})",
         "", R::Takes},
        {"VoidName33", receipt(one, cash100, {voidOf(kName32 + "N", 100)}), "voids[0].name",
         R::Refuses},
    };
}

// nlohmann-json alone keeps the last of two equal keys: {"price":-1,"price":120} would sell
// at 1.20.
std::vector<Limit> repeatedKeys() {
    // Keys have to be compared after their escapes are decoded, or the price spelled with an
    // escape would slip past. They also have to be tracked for each object separately: the last
    // case repeats its keys only across sibling objects and is taken. The case with nested lists
    // checks that the path is still right once earlier lists have closed, naming payments[1] and
    // not payments[0].
    return {
        {"PriceTwice",
         R"({"saleId":"L-1","lines":[{"name":"A","price":-1,"price":120,"rate":1}],)"
         R"("payments":[{"kind":"cash","amount":120}]})",
         "lines[0].price"},
        {"PriceTwiceSpelledApartInTheSecondLine",
         R"({"saleId":"L-1","lines":[{"name":"A","price":1,"rate":1},)"
         R"({"name":"B","rate":1,"price":5,"pr\u0069ce":1}],)"
         R"("payments":[{"kind":"cash","amount":9}]})",
         "lines[1].price"},
        {"SaleIdTwice",
         R"({"saleId":"L-1","lines":[{"name":"A","price":1,"rate":1}],"saleId":"L-2",)"
         R"("payments":[{"kind":"cash","amount":1}]})",
         "saleId"},
        {"KindTwiceAfterNestedLists",
         R"({"saleId":"L-1","lines":[{"name":"A","price":1,"rate":1}],"voids":[],)"
         R"("payments":[{"kind":"cash","amount":1},{"kind":"card","amount":0,"kind":"cash"}]})",
         "payments[1].kind"},
        {"EqualKeysInSiblingObjects",
         R"({"saleId":"L-1","lines":[{"name":"A","price":100,"rate":1},{"name":"A","price":100,)"
         R"("rate":1}],"voids":[{"name":"A","price":100}],)"
         R"("payments":[{"kind":"cash","amount":100}]})",
         ""},
    };
}

// Checks both directions. A body taken although a field was expected fails on the STREQ, which
// prints the total counted for it. A body refused although it should be taken fails in the catch,
// where the field is compared with the empty text.
void expectRefusedNamingTheFieldOrTaken(const Limit& limit) {
    try {
        const ReceiptPlan plan = parseReceiptRequest(limit.body);
        EXPECT_STREQ(limit.field, "") << "taken; total " << plan.total();
    } catch (const RequestError& error) {
        EXPECT_EQ(error.field, limit.field) << error.text;
        // The field alone is not enough: a refusal must also carry words to show.
        EXPECT_FALSE(error.text.empty());
    }
}

class LimitTest : public ::testing::TestWithParam<Limit> {};
// A fixture of its own keeps these cases out of the comparison with the register. That one reads
// the body with plain nlohmann-json, which would drop the repeated key before anything was sent.
class RepeatedKeyTest : public ::testing::TestWithParam<Limit> {};

TEST_P(LimitTest, RefusedNamingTheFieldOrTaken) {
    expectRefusedNamingTheFieldOrTaken(GetParam());
}

TEST_P(RepeatedKeyTest, RefusedNamingTheKeyOrTaken) {
    expectRefusedNamingTheFieldOrTaken(GetParam());
}

// Sends the request's receipt to the emulator as it stands, with no check of the service's;
// the first status other than 0, or 0 when the receipt was made. `total` gets the subtotal the
// register showed before the payment.
int sendAsItStands(const std::string& body, std::int64_t& total) {
    // A new emulator for each call, so no case meets a receipt left open by the one before.
    sim::SimulatedLink link;
    link.setInstantTimeouts(true);
    EXPECT_TRUE(link.open());
    EcrSession session(&link);
    EXPECT_NE(session.logOn(), 0);
    const json request = json::parse(body);
    // A status counts only if the reply was understood. Without that check a garbled reply could
    // pass for a line that was taken.
    const auto refused = [&] {
        EXPECT_TRUE(session.lastReplyUnderstood());
        return session.lastStatus() != 0;
    };
    for (const json& line : request["lines"]) {
        // The conversion is dereferenced unchecked, so each name in limits() must exist in
        // Windows-1250. The defaults 1000 and 0 repeat the parser's own, or the two sides would be
        // comparing different receipts.
        session.sellLine(*utf8ToCp1250(line["name"].get<std::string>()), line["price"],
                         line.value("quantity", 1000), line["rate"], line.value("unit", 0));
        if (refused()) {
            return session.lastStatus();
        }
    }
    for (const json& line : request.value("voids", json::array())) {
        session.voidLine(*utf8ToCp1250(line["name"].get<std::string>()), line["price"],
                         line.value("quantity", 1000));
        if (refused()) {
            return session.lastStatus();
        }
    }
    // Reached only when the sales and voids were all taken. On an earlier refusal the caller's
    // value is left as it was.
    total = session.subtotal();
    // Entries of one kind are added up, and a kind that was not paid is created as 0 when it is
    // read below, so the payment can be sent in one call.
    std::map<std::string, std::int32_t> paid;
    for (const json& payment : request["payments"]) {
        paid[payment["kind"]] += payment["amount"].get<std::int32_t>();
    }
    session.payReceipt(paid["cash"], paid["check"], paid["card"]);
    return refused() ? session.lastStatus() : 0;
}

// The limits are the register's own: what is refused here the emulator refuses too, what is
// taken it makes, at the total the plan counted.
TEST_P(LimitTest, TheRegisterDrawsTheSameLine) {
    const Limit& limit = GetParam();
    // No receipt that is taken has a negative total, so -1 still standing here shows that the
    // subtotal was never read.
    std::int64_t shown = -1;
    const int status = sendAsItStands(limit.body, shown);
    // Any status other than 0 will do. The case fixes that the register refuses, not which code it
    // gives.
    if (limit.verdict == Register::Refuses) {
        EXPECT_NE(status, 0);
        return;
    }
    EXPECT_EQ(status, 0);
    // The totals can be compared only where the parser takes the body too. For VoidRoundsToZero
    // the register makes the receipt, but parseReceiptRequest would throw here.
    if (*limit.field == '\0') {
        EXPECT_EQ(shown, parseReceiptRequest(limit.body).total());
    }
}

// GoogleTest builds the test's name from this, so it must be unique within its suite and free of
// spaces and punctuation.
std::string nameOf(const ::testing::TestParamInfo<Limit>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Limits, LimitTest, ::testing::ValuesIn(limits()), nameOf);
INSTANTIATE_TEST_SUITE_P(Keys, RepeatedKeyTest, ::testing::ValuesIn(repeatedKeys()), nameOf);

// The wrong secrets differ in the case of the last character, by one character too many after an
// equal beginning, and by being empty. A comparison that stopped at the shorter length would let
// the last two through.
TEST(ServiceHelpersTest, SecretsAndMarkup) {
    EXPECT_TRUE(sameSecret("0123456789abcdef", "0123456789abcdef"));
    EXPECT_FALSE(sameSecret("0123456789abcdeF", "0123456789abcdef"));
    EXPECT_FALSE(sameSecret("0123456789abcdef0", "0123456789abcdef"));
    EXPECT_FALSE(sameSecret("", "0123456789abcdef"));
    // The ampersand of an entity already in the text is escaped again, so the page shows exactly
    // what was given. Escaping a text twice therefore changes it twice.
    EXPECT_EQ(htmlEscape(R"(<td a="1" b='2'>&amp;</td>)"),
              "&lt;td a=&quot;1&quot; b=&#39;2&#39;&gt;&amp;amp;&lt;/td&gt;");
}

} // namespace
