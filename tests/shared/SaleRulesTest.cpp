/*
 * Checks the rules in sale:: that lie between the input fields and a sale line: when typing in the
 * name field filters the list, how a barcode or a list row becomes a SaleLine, and which fields
 * are cleared afterwards. The barcode cases search the constant list kShop. Prices come out in
 * hundredths and quantities in thousandths, so "310.50" is 31050 and "1.125" is 1125.
 */
#include "SaleRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dravlin;

namespace {

struct NameEditCase {
    std::size_t characters;
    EmptyName empty;
    bool filters;
};

class NameEditFilters : public testing::TestWithParam<NameEditCase> {};

TEST_P(NameEditFilters, FromThreeCharactersOnAndWhenClearedOnlyWhereThatShowsAll) {
    const NameEditCase& c = GetParam();
    EXPECT_EQ(sale::nameEditFilters(c.characters, c.empty), c.filters);
}

// The EmptyName value decides only at zero characters, where ShowsAll filters and KeepsList does
// not. At two characters neither filters, and at three both do.
INSTANTIATE_TEST_SUITE_P(SaleRules, NameEditFilters,
                         testing::Values(NameEditCase{0, EmptyName::KeepsList, false},
                                         NameEditCase{0, EmptyName::ShowsAll, true},
                                         NameEditCase{1, EmptyName::ShowsAll, false},
                                         NameEditCase{2, EmptyName::KeepsList, false},
                                         NameEditCase{2, EmptyName::ShowsAll, false},
                                         NameEditCase{3, EmptyName::KeepsList, true},
                                         NameEditCase{3, EmptyName::ShowsAll, true},
                                         NameEditCase{40, EmptyName::KeepsList, true}));

const std::vector<ProductRecord> kShop = {
    {"Hleb", "111", 4550, 2, 1},
    {"Mleko", "222", 12000, 3, 0},
    {"Mleko 2", "222", 9900, 1, 4}, // a second product with the same barcode: never sold by it
    {"Kafa", "", 25000, 2, 0},
};

struct BarcodeCase {
    const char* name;
    std::string barcode;
    std::string quantity;
    bool isVoid;
    bool found;
    // Left empty when found is false, as the test returns before reading it. The order is name,
    // price, quantity, rate, unit code, void flag, which differs from the order in kShop.
    SaleLine line;
};

class LineForBarcode : public testing::TestWithParam<BarcodeCase> {};

TEST_P(LineForBarcode, TheFirstProductWithExactlyThatBarcode) {
    const BarcodeCase& c = GetParam();
    const auto line = sale::lineForBarcode(kShop, c.barcode, c.quantity, c.isVoid);
    // ASSERT, so that a product missing by mistake ends the test before the optional is read.
    ASSERT_EQ(line.has_value(), c.found);
    if (!line) {
        return;
    }
    EXPECT_EQ(line->name, c.line.name);
    EXPECT_EQ(line->price, c.line.price);
    EXPECT_EQ(line->quantity, c.line.quantity);
    EXPECT_EQ(line->rate, c.line.rate);
    EXPECT_EQ(line->unitCode, c.line.unitCode);
    EXPECT_EQ(line->isVoid, c.line.isVoid);
}

// An empty quantity does not stop the line: it is found with quantity 0. "11" and "1111" show that
// neither a prefix nor a longer text matches "111". The lambda at the end turns each case's name
// into part of the test name, where gtest takes only letters, digits and underscores, without
// duplicates.
INSTANTIATE_TEST_SUITE_P(
    SaleRules, LineForBarcode,
    testing::Values(
        BarcodeCase{"one", "111", "1", false, true, {"Hleb", 4550, 1000, 2, 1, false}},
        BarcodeCase{"firstOfTwo", "222", "2.5", false, true, {"Mleko", 12000, 2500, 3, 0, false}},
        BarcodeCase{"void", "111", "0.25", true, true, {"Hleb", 4550, 250, 2, 1, true}},
        BarcodeCase{"emptyQuantityIsZero", "111", "", false, true, {"Hleb", 4550, 0, 2, 1, false}},
        BarcodeCase{"unknown", "333", "1", false, false, {}},
        BarcodeCase{"prefixOnly", "11", "1", false, false, {}},
        BarcodeCase{"longer", "1111", "1", false, false, {}},
        // An empty barcode field finds the product that has none: it is the exact text.
        BarcodeCase{"emptyMatchesEmpty", "", "3", false, true, {"Kafa", 25000, 3000, 2, 0, false}}),
    [](const testing::TestParamInfo<BarcodeCase>& info) { return info.param.name; });

TEST(SaleRules, ARowSellsWhatItShowsWithNoUnit) {
    // The rate comes before the quantity here, and both are text, so swapping them would still
    // compile.
    const SaleLine line = sale::lineForRow("Sir", "310.50", "4", "1.125", true);
    EXPECT_EQ(line.name, "Sir");
    EXPECT_EQ(line.price, 31050);
    EXPECT_EQ(line.rate, 4);
    EXPECT_EQ(line.quantity, 1125);
    EXPECT_EQ(line.unitCode, 0);
    EXPECT_TRUE(line.isVoid);
}

// The sale:: functions accept this type though it is declared only here, so they work through its
// member names, and renaming a member breaks the build. Every member starts filled or true, so
// that clearing it shows.
struct Fields {
    std::string name = "Hleb", barcode = "111", quantity = "2", cash = "100", card = "5",
                cheque = "7";
    bool voidFlag = true;
};

TEST(SaleRules, WhatEachActionLeavesInTheFields) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*act)(Fields&);
        Fields expected;
    };
    // Both line sources switch voidFlag off and differ only in the quantity. Both payments leave
    // voidFlag on and differ only in the three amounts.
    const Case cases[] = {
        {"line from a barcode keeps the quantity",
         [](Fields& f) { sale::clearAfterLine(f, LineSource::Barcode); },
         {"Hleb", "111", "2", "100", "5", "7", false}},
        {"line from a row clears the quantity",
         [](Fields& f) { sale::clearAfterLine(f, LineSource::ListRow); },
         {"Hleb", "111", "", "100", "5", "7", false}},
        {"payment clears the product fields",
         [](Fields& f) { sale::clearAfterPayment(f, PaymentClears::ProductFields); },
         {"", "", "", "100", "5", "7", true}},
        {"payment clears the amounts too",
         [](Fields& f) { sale::clearAfterPayment(f, PaymentClears::ProductAndAmounts); },
         {"", "", "", "", "", "", true}},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so one action's clearing does not hide what the next one does.
        Fields fields;
        c.act(fields);
        EXPECT_EQ(fields.name, c.expected.name) << c.what;
        EXPECT_EQ(fields.barcode, c.expected.barcode) << c.what;
        EXPECT_EQ(fields.quantity, c.expected.quantity) << c.what;
        EXPECT_EQ(fields.cash, c.expected.cash) << c.what;
        EXPECT_EQ(fields.card, c.expected.card) << c.what;
        EXPECT_EQ(fields.cheque, c.expected.cheque) << c.what;
        EXPECT_EQ(fields.voidFlag, c.expected.voidFlag) << c.what;
    }
}

} // namespace
