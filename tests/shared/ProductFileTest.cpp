#include "ProductFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <unistd.h>

namespace dravlin {

bool operator==(const ProductRecord& a, const ProductRecord& b) {
    return a.name == b.name && a.barcode == b.barcode && a.price == b.price && a.rate == b.rate &&
           a.unitCode == b.unitCode;
}

void PrintTo(const ProductRecord& p, std::ostream* out) {
    *out << testing::PrintToString(p.name) << " " << testing::PrintToString(p.barcode) << " "
         << p.price << " " << p.rate << " " << p.unitCode;
}

} // namespace dravlin

using namespace dravlin;

namespace {

using Products = std::vector<ProductRecord>;

class ProductFile : public testing::Test {
protected:
    void SetUp() override {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::temp_directory_path() /
                  ("dravlin-products-" + std::to_string(getpid()) + "-" + test->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string write(const std::string& bytes, const std::string& name = "Baza.txt") const {
        const auto path = folder_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    std::filesystem::path folder_;
};

TEST_F(ProductFile, EachLineReadBecomesAProduct) {
    const struct {
        const char* what;
        std::string bytes;
        Products products;
    } cases[] = {
        {"CR LF line ends",
         "Hleb beli\t123\t45.90\t1\r\nMleko\t8600001\t99,99\t2\r\nKifla\r\n",
         {{"Hleb beli", "123", 4590, 1}, {"Mleko", "8600001", 9999, 2}, {"Kifla\n", "", 0, 0}}},
        {"LF line ends",
         "Hleb beli\t123\t45.90\t1\nMleko\t8600001\t99,99\t2\nKifla\n",
         {{"Hleb beli", "123", 4590, 1}, {"Mleko", "8600001", 9999, 2}, {"Kifla\n", "", 0, 0}}},
        {"a 300-byte line is cut after 249 bytes",
         std::string(292, 'a') + "\t777\t3\t2\r\n",
         {{std::string(249, 'a'), "", 0, 0}, {std::string(43, 'a'), "777", 300, 2}}},
        {"CR LF across the cut reads as one line end first",
         std::string(248, 'b') + "\r\nSo\t1\t1\t1\r\n",
         {{std::string(248, 'b') + "\n", "", 0, 0}, {"So", "1", 100, 1}}},
        {"a line of exactly 249 bytes leaves its line end alone",
         std::string(249, 'b') + "\r\nSo\t1\t1\t1\r\n",
         {{std::string(249, 'b'), "", 0, 0}, {"\n", "", 0, 0}, {"So", "1", 100, 1}}},
        {"a blank line between two products",
         "Hleb\t1\t10\t1\r\n\r\nSo\t2\t20\t2\r\n",
         {{"Hleb", "1", 1000, 1}, {"\n", "", 0, 0}, {"So", "2", 2000, 2}}},
        {"a last line without line end",
         "Hleb\t1\t10\t1\nSo\t2\t20\t2",
         {{"Hleb", "1", 1000, 1}, {"So", "2", 2000, 2}}},
        {"a lone CR is no line end", "Hl\reb\t1\t10\t1\r", {{"Hl\reb", "1", 1000, 1}}},
        {"CR CR LF keeps the first CR", "Hleb\r\r\n", {{"Hleb\r\n", "", 0, 0}}},
        {"an empty file", "", {}},
    };
    for (const auto& c : cases) {
        Products products;
        EXPECT_TRUE(loadProductFile(products, write(c.bytes))) << c.what;
        EXPECT_EQ(products, c.products) << c.what;
    }
}

TEST_F(ProductFile, FieldsAreCutAtTabsAndTheNumbersReadLeniently) {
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
        {"Hleb\n", {"Hleb\n", "", 0, 0}},
    };
    for (const auto& c : cases) {
        Products products;
        ASSERT_TRUE(loadProductFile(products, write(c.line))) << c.line;
        EXPECT_EQ(products, Products{c.product}) << c.line;
    }
}

TEST_F(ProductFile, AFileThatCannotBeOpenedLeavesTheListAsItWas) {
    const Products before{{"Hleb", "1", 1000, 1}};
    Products products = before;
    EXPECT_FALSE(loadProductFile(products, (folder_ / "none" / "Baza.txt").string()));
    EXPECT_EQ(products, before);
}

TEST_F(ProductFile, AFileThatCannotBeReadGivesTheProductsBeforeTheError) {
    // A folder opens like a file here, and its first read fails.
    Products products{{"Hleb", "1", 1000, 1}};
    EXPECT_TRUE(loadProductFile(products, folder_.string()));
    EXPECT_TRUE(products.empty());
}

TEST_F(ProductFile, DuplicateBarcodesStayAndTheFirstIsFound) {
    Products products;
    ASSERT_TRUE(loadProductFile(products, write("Hleb\t123\t10\t1\nKifla\t123\t20\t1\n"
                                                "Sok\tab\t30\t2\n")));
    ASSERT_EQ(products.size(), 3u);
    EXPECT_EQ(findProductByBarcode(products, "123"), &products[0]);
    EXPECT_EQ(findProductByBarcode(products, "ab"), &products[2]);
    EXPECT_EQ(findProductByBarcode(products, "AB"), nullptr);
    EXPECT_EQ(findProductByBarcode(products, "123 "), nullptr);
    EXPECT_EQ(findProductByBarcode(products, ""), nullptr);
}

TEST(ProductFileMessage, NamesThePathAsGiven) {
    EXPECT_EQ(productFileOpenMessage(), "Problem pri otvaranju fajla: ./Baza/Baza.txt");
    EXPECT_EQ(productFileOpenMessage("x/y.txt"), "Problem pri otvaranju fajla: x/y.txt");
    EXPECT_STREQ(kProductFileCaption, "Greska");
}

} // namespace
