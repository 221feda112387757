// What a receipt request becomes: the steps in the register's order, amounts as the register
// counts them, one canonical text for every spelling of the same receipt, and the service's
// small pure helpers.
#include "ReceiptPlan.h"
#include "Service.h"

#include <gtest/gtest.h>

using namespace dravlin::serve;

namespace {

TEST(ReceiptPlanTest, StepsInTheRegistersOrderWithDefaults) {
    const ReceiptPlan plan = parseReceiptRequest(R"({
        "payments":[{"kind":"card","amount":300},{"kind":"cash","amount":100}],
        "voids":[{"name":"Hleb","price":120}],
        "lines":[{"name":"Hleb","price":120,"quantity":2000,"rate":1},
                 {"name":"\u010cokolada","price":99,"quantity":1500,"rate":2,"unit":2}],
        "saleId":"x-1"})");
    ASSERT_EQ(plan.steps.size(), 4u);
    EXPECT_EQ(plan.steps[0].kind, ReceiptStep::Kind::Sale);
    EXPECT_EQ(plan.steps[1].name, "\xC8okolada"); // the register's Windows-1250 byte
    EXPECT_EQ(plan.steps[1].unit, 2);
    EXPECT_EQ(plan.steps[2].kind, ReceiptStep::Kind::Void);
    EXPECT_EQ(plan.steps[2].quantity, 1000);
    EXPECT_EQ(plan.steps[3].kind, ReceiptStep::Kind::Payment);
    EXPECT_EQ(plan.steps[3].cash, 100);
    EXPECT_EQ(plan.steps[3].card, 300);
    EXPECT_EQ(plan.steps[3].check, 0);
    EXPECT_EQ(plan.cashier, "");
    // 240 + 148.5 rounded away from zero - 120
    EXPECT_EQ(plan.totalBefore(1), 240);
    EXPECT_EQ(plan.totalBefore(2), 240 + 149);
    EXPECT_EQ(plan.total(), 240 + 149 - 120);
}

TEST(ReceiptPlanTest, OneCanonicalTextForOneReceipt) {
    const std::string plain = canonicalText(
        parseReceiptRequest(R"({"saleId":"a","lines":[{"name":"Caj","price":5,"rate":1}],)"
                            R"("payments":[{"kind":"cash","amount":5}]})"));
    const std::string spelled = canonicalText(parseReceiptRequest(
        R"({"payments":[{"amount":5,"kind":"cash"}],"saleId":"a",)"
        R"("lines":[{"rate":1,"unit":0,"quantity":1000,"name":"\u0043aj","price":5}],"voids":[]})"));
    const std::string other = canonicalText(
        parseReceiptRequest(R"({"saleId":"a","lines":[{"name":"Caj","price":5,"rate":1}],)"
                            R"("payments":[{"kind":"card","amount":5}]})"));
    EXPECT_EQ(plain, spelled);
    EXPECT_NE(plain, other);
}

TEST(ReceiptPlanTest, RefusalNamesTheField) {
    struct Case {
        const char* body;
        const char* field;
    };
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
            ADD_FAILURE() << c.body << " was taken";
        } catch (const RequestError& error) {
            EXPECT_EQ(error.field, c.field) << c.body << ": " << error.text;
        }
    }
}

TEST(ServiceHelpersTest, SecretsAndMarkup) {
    EXPECT_TRUE(sameSecret("0123456789abcdef", "0123456789abcdef"));
    EXPECT_FALSE(sameSecret("0123456789abcdeF", "0123456789abcdef"));
    EXPECT_FALSE(sameSecret("0123456789abcdef0", "0123456789abcdef"));
    EXPECT_FALSE(sameSecret("", "0123456789abcdef"));
    EXPECT_EQ(htmlEscape(R"(<td a="1" b='2'>&amp;</td>)"),
              "&lt;td a=&quot;1&quot; b=&#39;2&#39;&gt;&amp;amp;&lt;/td&gt;");
}

} // namespace
