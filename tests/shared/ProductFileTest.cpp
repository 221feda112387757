/*
 * Checks loadProductFile, which reads TAB-separated lines into ProductRecord values, together with
 * the barcode search and the messages that go with it. The ProductFile fixture writes exact bytes
 * to a temporary file, and the tests compare the loaded products and the refused line numbers with
 * tables. Further tests cover files that cannot be opened or read, where the return value and the
 * state of the list matter.
 */
#include "ProductFile.h"
#include "RefusedLineNumbers.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

namespace dravlin {

// EXPECT_EQ on whole product lists needs this, and it stands in dravlin so that the comparison
// inside std::vector finds it by argument-dependent lookup. A field added to ProductRecord has to
// be added here too, or these tests would not notice a wrong value in it.
bool operator==(const ProductRecord& a, const ProductRecord& b) {
    return a.name == b.name && a.barcode == b.barcode && a.price == b.price && a.rate == b.rate &&
           a.unitCode == b.unitCode;
}

// PrintToString quotes both texts, so a line end left in a name or barcode can be seen in a
// failure.
void PrintTo(const ProductRecord& p, std::ostream* out) {
    *out << testing::PrintToString(p.name) << " " << testing::PrintToString(p.barcode) << " "
         << p.price << " " << p.rate << " " << p.unitCode;
}

} // namespace dravlin

using namespace dravlin;

namespace {

using Products = std::vector<ProductRecord>;

// gtest builds a new fixture, and with it a new folder, for each test. Inside one test the table
// loops write every case under the same default name, so they rely on write putting the new bytes
// in place of the previous ones.
class ProductFile : public testing::Test {
protected:
    std::string write(const std::string& bytes, const std::string& name = "Baza.txt") const {
        return folder_.write(bytes, name);
    }

    TempFolder folder_;
};

// A line without TAB keeps its line end in the name, which no sale could send: such lines are
// refused by their numbers.
TEST_F(ProductFile, EachLineReadBecomesAProduct) {
    const struct {
        const char* what;
        std::string bytes;
        Products products;
        std::vector<int> refused = {};
    } cases[] = {
        {"CR LF line ends",
         "Hleb beli\t123\t45.90\t1\r\nMleko\t8600001\t99,99\t2\r\nKifla\r\n",
         {{"Hleb beli", "123", 4590, 1}, {"Mleko", "8600001", 9999, 2}},
         {3}},
        {"LF line ends",
         "Hleb beli\t123\t45.90\t1\nMleko\t8600001\t99,99\t2\nKifla\n",
         {{"Hleb beli", "123", 4590, 1}, {"Mleko", "8600001", 9999, 2}},
         {3}},
        {"a 300-byte line is cut after 249 bytes",
         std::string(292, 'a') + "\t777\t3\t2\r\n",
         {{std::string(249, 'a'), "", 0, 0}, {std::string(43, 'a'), "777", 300, 2}}},
        {"CR LF across the cut reads as one line end first",
         std::string(248, 'b') + "\r\nSo\t1\t1\t1\r\n",
         {{"So", "1", 100, 1}},
         {1}},
        {"a line of exactly 249 bytes leaves its line end alone",
         std::string(249, 'b') + "\r\nSo\t1\t1\t1\r\n",
         {{std::string(249, 'b'), "", 0, 0}, {"So", "1", 100, 1}},
         {1}},
        {"a blank line between two products",
         "Hleb\t1\t10\t1\r\n\r\nSo\t2\t20\t2\r\n",
         {{"Hleb", "1", 1000, 1}, {"So", "2", 2000, 2}},
         {2}},
        {"a last line without line end",
         "Hleb\t1\t10\t1\nSo\t2\t20\t2",
         {{"Hleb", "1", 1000, 1}, {"So", "2", 2000, 2}}},
        // A printer would act on it.
        {"a lone CR is no line end, and no name may hold it", "Hl\reb\t1\t10\t1\r", {}, {1}},
        {"CR CR LF keeps the first CR", "Hleb\r\r\n", {}, {1}},
        {"an empty file", "", {}},
    };
    for (const auto& c : cases) {
        Products products;
        std::vector<RefusedLine> refused;
        EXPECT_TRUE(loadProductFile(write(c.bytes), products, &refused)) << c.what;
        EXPECT_EQ(products, c.products) << c.what;
        EXPECT_EQ(linesOf(refused), c.refused) << c.what;
    }
}

TEST_F(ProductFile, FieldsAreCutAtTabsAndTheNumbersReadLeniently) {
    // The expected products leave unitCode at its default, so the fifth value 7 must be ignored.
    // Prices take a dot or a comma and are cut to hundredths: 45.905 gives 4590. An empty price
    // still holds its place, so the rate behind it is read. In the last case no TAB follows the
    // barcode, so the line end stays in it; unlike a name with a line end, this does not get the
    // line refused.
    const struct {
        const char* line;
        ProductRecord product;
    } cases[] = {
        {"\x8A"
         "e\xE6"
         "er 1kg\t8600001000017\t45.90\t1\n",
         {"\x8A"
          "e\xE6"
          "er 1kg",
          "8600001000017", 4590, 1}},
        {" Hleb \t 12 \t45.90\t1\t7\n", {" Hleb ", " 12 ", 4590, 1}},
        {" Hleb \t 12 \t45.90\t1\n", {" Hleb ", " 12 ", 4590, 1}},
        {"A\t1\t45,9\t1\n", {"A", "1", 4590, 1}},
        {"A\t1\t45\t1\n", {"A", "1", 4500, 1}},
        {"A\t1\t45.905\t1\n", {"A", "1", 4590, 1}},
        {"A\t1\t\t1\n", {"A", "1", 0, 1}},
        {"A\t1\t99999999999\t1\n", {"A", "1", INT_MAX, 1}},
        {"A\t1\t1\t 2\n", {"A", "1", 100, 2}},
        {"A\t1\t1\t2x\n", {"A", "1", 100, 2}},
        {"A\t1\t1\t+2\n", {"A", "1", 100, 2}},
        {"A\t1\t1\tx\n", {"A", "1", 100, 0}},
        {"A\t1\t1\t-1\n", {"A", "1", 100, -1}},
        {"A\t1\t1\t99999999999\n", {"A", "1", 100, INT_MAX}},
        {"A\t1\t1\t-99999999999\n", {"A", "1", 100, INT_MIN}},
        {"A\t1\t1\n", {"A", "1", 100, 0}},
        {"Hleb\t123\n", {"Hleb", "123\n", 0, 0}},
    };
    for (const auto& c : cases) {
        Products products;
        // Without a refused list, a line refused by mistake shows up as a missing product.
        ASSERT_TRUE(loadProductFile(write(c.line), products)) << c.line;
        EXPECT_EQ(products, Products{c.product}) << c.line;
    }
}

// Files no editor should make, read by the same rules: each piece's text ending at a NUL, numbers
// saturating, every other byte kept as it is. The pieces themselves, a mebibyte line among them,
// are the piece reader's (TextModeFileTest).
TEST_F(ProductFile, HostileFilesAreReadByTheRules) {
    using namespace std::string_literals;
    const std::string nines(100, '9');
    const std::string sugar = "\xC5\xA0"
                              "e\xC4\x87"
                              "er";
    const struct {
        const char* what;
        // The s suffix keeps the bytes behind a NUL. The price case is also split after \0,
        // because \0 followed by the digit 0 would be read as one octal escape and the digit would
        // be lost.
        std::string bytes;
        Products products;
        std::vector<int> refused = {};
    } cases[] = {
        {"a NUL ends the text of its line; the next line is read as usual",
         "Hl\0eb\t1\t10\t1\nSo\t2\t20\t2\n"s,
         {{"Hl", "", 0, 0}, {"So", "2", 2000, 2}}},
        {"a NUL inside the price",
         "Hleb\t1\t1\0"
         "0\t1\n"s,
         {{"Hleb", "1", 100, 0}}},
        {"a line that is only a NUL", "\0\n"s, {{"", "", 0, 0}}},
        {"numbers of a hundred digits saturate",
         "A\t1\t" + nines + "\t" + nines + "\nB\t2\t1\t-" + nines + "\n",
         {{"A", "1", INT_MAX, INT_MAX}, {"B", "2", 100, INT_MIN}}},
        {"a hundred digits of leading zeros or of decimals",
         "A\t1\t" + std::string(98, '0') + "12\t" + std::string(99, '0') + "3\nB\t2\t1." + nines +
             "\t1\n",
         {{"A", "1", 1200, 3}, {"B", "2", 199, 1}}},
        {"bytes Windows-1250 leaves undefined stay as they are",
         "\x81\x83\x88\x90\x98\t\x81\t1\t1\n",
         {{"\x81\x83\x88\x90\x98", "\x81", 100, 1}}},
        {"UTF-8 text after a byte order mark is read as UTF-8",
         "\xEF\xBB\xBF" + sugar +
             "\t\xE2\x82\xAC"
             "1\t1,5\t2\r\n",
         {{"\x8A"
           "e\xE6"
           "er",
           "\x80"
           "1",
           150, 2}}},
        {"UTF-8 text without a mark is read as UTF-8 too, and the line with a character "
         "Windows-1250 lacks is refused",
         "\xC4\x8Cokolada\t5\t120\t1\n\xD0\x96ito\t6\t1\t1\n",
         {{"\xC8okolada", "5", 12000, 1}},
         {2}},
    };
    for (const auto& c : cases) {
        Products products;
        std::vector<RefusedLine> refused;
        ASSERT_TRUE(loadProductFile(write(c.bytes), products, &refused)) << c.what;
        EXPECT_EQ(products, c.products) << c.what;
        EXPECT_EQ(linesOf(refused), c.refused) << c.what;
    }
}

// A name that carries the frame's own bytes could make a sale line pay or cancel; its line is
// refused and named, and the lines around it are read as usual.
TEST_F(ProductFile, ALineWhoseNameCannotBeSentIsRefusedAndNamed) {
    // The bytes stand in front of the first TAB, so all of them belong to the name.
    const std::string forged = "Kafa\x1B\\\x1BP*e100000";
    Products products;
    std::vector<RefusedLine> refused;
    // Kifla has no TAB, so its own line end is the forbidden byte, 0x0A. The forged name holds
    // several forbidden bytes, but its refusal names just the first.
    ASSERT_TRUE(loadProductFile(write("Hleb\t1\t10\t1\n" + forged + "\t2\t45.50\t1\nKifla\n" +
                                      "Mle\x11ko\t3\t20\t2\nSo\t4\t20\t2\n"),
                                products, &refused));
    EXPECT_EQ(products, (Products{{"Hleb", "1", 1000, 1}, {"So", "4", 2000, 2}}));
    // The heading shows the path handed to refusedLinesMessage, not that of the temporary file
    // that was read.
    EXPECT_EQ(refusedLinesMessage("Baza/Baza.txt", refused),
              "Redovi fajla Baza/Baza.txt koji nisu ucitani (nista od njih nije poslato kasi):\n"
              "red 2: naziv artikla sadrzi nedozvoljen znak 0x1B\n"
              "red 3: naziv artikla sadrzi nedozvoljen znak 0x0A\n"
              "red 4: naziv artikla sadrzi nedozvoljen znak 0x11");
}

TEST_F(ProductFile, AFileThatCannotBeOpenedLeavesTheListAsItWas) {
    const Products before{{"Hleb", "1", 1000, 1}};
    Products products = before;
    // The subfolder is not created here, so opening fails and the old products must stay.
    EXPECT_FALSE(loadProductFile(folder_.path("none/Baza.txt").string(), products));
    EXPECT_EQ(products, before);
}

TEST_F(ProductFile, AFileThatCannotBeReadGivesTheProductsBeforeTheError) {
    // A folder opens like a file here, and its first read fails.
    Products products{{"Hleb", "1", 1000, 1}};
    // True here means that the file could be opened, not that it was read to its end. The old
    // product is gone although nothing was read, so the list is emptied even when the first read
    // fails.
    EXPECT_TRUE(loadProductFile(folder_.root().string(), products));
    EXPECT_TRUE(products.empty());
}

TEST_F(ProductFile, DuplicateBarcodesStayAndTheFirstIsFound) {
    Products products;
    ASSERT_TRUE(loadProductFile(write("Hleb\t123\t10\t1\nKifla\t123\t20\t1\n"
                                      "Sok\tab\t30\t2\n"),
                                products));
    // ASSERT, because the lines below index up to products[2].
    ASSERT_EQ(products.size(), 3u);
    // The result points into the vector itself, so it holds only until the vector is changed.
    EXPECT_EQ(findProductByBarcode(products, "123"), &products[0]);
    EXPECT_EQ(findProductByBarcode(products, "ab"), &products[2]);
    // The whole text must match: letter case and a trailing space count, and no product here has
    // an empty barcode to match "".
    EXPECT_EQ(findProductByBarcode(products, "AB"), nullptr);
    EXPECT_EQ(findProductByBarcode(products, "123 "), nullptr);
    EXPECT_EQ(findProductByBarcode(products, ""), nullptr);
}

// Has a suite name of its own because gtest does not let TEST and TEST_F share one, and
// ProductFile is the fixture's.
TEST(ProductFileMessage, NamesThePathAsGiven) {
    EXPECT_EQ(productFileOpenMessage(), "Problem pri otvaranju fajla: ./Baza/Baza.txt");
    EXPECT_EQ(productFileOpenMessage("x/y.txt"), "Problem pri otvaranju fajla: x/y.txt");
}

} // namespace
