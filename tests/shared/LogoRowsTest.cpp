/*
 * Checks buildLogoRows, which turns a picture, given as a function from x and y to a colour, into
 * one text row of hex digits per pixel row. A digit covers four pixels, so the 360 pixels of a row
 * make 90 digits. The tests paint pictures with lambdas and check the bit order, the row order,
 * the number of pixel reads and the refusal of wrong sizes.
 */
#include "LogoRows.h"

#include <gtest/gtest.h>

#include <set>

using namespace dravlin;

namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

std::string zeros(std::size_t count) {
    return std::string(count, '0');
}

// Every row of a 360 x 13 picture painted by colourAt(x); the rows must all come out alike.
std::vector<std::string> rowsOf(const std::function<Rgb(int x)>& colourAt) {
    const LogoRows built =
        buildLogoRows(kLogoWidth, kMinLogoHeight, [&](int x, int) { return colourAt(x); });
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that has a result. The caller's check of the row count then stops the
    // test.
    EXPECT_TRUE(built.ok()) << built.refusal;
    return built.rows;
}

// The leftmost of eight pixels is the high bit: pixel 0 alone gives 80, pixels 0 and 7 give 81,
// and pixel 359 gives 01 at the end of the row. The colours one step away from black must stay
// blank, one channel at a time, so a brightness threshold or a skipped channel would fail.
TEST(BuildLogoRows, OnlyExactlyBlackPixelsPrintLeftmostInTheTopBit) {
    const struct {
        const char* name;
        std::function<Rgb(int x)> colourAt;
        std::string text;
    } cases[] = {
        {"all white", [](int) { return kWhite; }, zeros(90)},
        {"all black", [](int) { return kBlack; }, std::string(90, 'F')},
        {"pixel 0", [](int x) { return x == 0 ? kBlack : kWhite; }, "80" + zeros(88)},
        {"pixels 0 and 7", [](int x) { return x == 0 || x == 7 ? kBlack : kWhite; },
         "81" + zeros(88)},
        {"pixel 359", [](int x) { return x == 359 ? kBlack : kWhite; }, zeros(88) + "01"},
        {"near black grey",
         [](int) {
             return Rgb{1, 1, 1};
         },
         zeros(90)},
        {"black but for blue",
         [](int) {
             return Rgb{0, 0, 1};
         },
         zeros(90)},
        {"black but for red",
         [](int) {
             return Rgb{1, 0, 0};
         },
         zeros(90)},
        {"black but for green",
         [](int) {
             return Rgb{0, 1, 0};
         },
         zeros(90)},
        // 1010 1011 in byte 1: letters in upper case.
        {"mixed byte",
         [](int x) { return x >= 8 && x < 16 && ((0xAB >> (15 - x)) & 1) ? kBlack : kWhite; },
         "00AB" + zeros(86)},
        {"every byte different",
         [](int x) { return ((x / 8) >> (7 - x % 8)) & 1 ? kBlack : kWhite; },
         "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F"
         "202122232425262728292A2B2C"},
    };
    // In the last case pixel x is bit 7 - x % 8 of the number x / 8. Each byte therefore spells
    // its own index, 00 to 2C (44), and a byte out of place shows.
    for (const auto& c : cases) {
        const auto rows = rowsOf(c.colourAt);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(kMinLogoHeight)) << c.name;
        for (const auto& row : rows) {
            EXPECT_EQ(row, c.text) << c.name;
        }
    }
}

TEST(BuildLogoRows, RowsFollowThePictureTopDown) {
    // Row y has only pixel y black, so a row out of place or a swapped x and y shows.
    const LogoRows built = buildLogoRows(kLogoWidth, kMaxLogoHeight,
                                         [](int x, int y) { return x == y ? kBlack : kWhite; });
    ASSERT_TRUE(built.ok());
    ASSERT_EQ(built.rows.size(), static_cast<std::size_t>(kMaxLogoHeight));
    for (int y = 0; y < kMaxLogoHeight; ++y) {
        std::string expected = zeros(90);
        // The leftmost of a digit's four pixels is worth 8. In row 10 the digit at 10 / 4 = 2
        // becomes "8421"[2], which is '2'.
        const char digit = "8421"[y % 4];
        expected[static_cast<std::size_t>(y / 4)] = digit;
        EXPECT_EQ(built.rows[static_cast<std::size_t>(y)], expected) << "row " << y;
    }
}

TEST(BuildLogoRows, ReadsEveryPixelOnce) {
    std::set<std::pair<int, int>> seen;
    int calls = 0;
    buildLogoRows(kLogoWidth, 20, [&](int x, int y) {
        ++calls;
        seen.insert({x, y});
        return kWhite;
    });
    // 360 x 20 makes 7200 reads. The count alone would miss one pixel read twice in place of
    // another, so the set of distinct pairs must be just as large.
    EXPECT_EQ(calls, kLogoWidth * 20);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kLogoWidth * 20));
    // Pairs sort by x and then by y, so the first and last entries are opposite corners, counted
    // from 0.
    EXPECT_EQ(*seen.begin(), std::make_pair(0, 0));
    EXPECT_EQ(*seen.rbegin(), std::make_pair(kLogoWidth - 1, 19));
}

// The refusals word for word, as the screens show them.
TEST(BuildLogoRows, RefusesPicturesOfTheWrongSizeWidthFirst) {
    constexpr const char* kHeight = "Visina mora biti od 13 do 156 piksela!";
    constexpr const char* kWidth = "Sirina mora biti 360!";
    const struct {
        int width, height;
        // Empty means that the size is accepted. For 100 x 500 both sides are wrong and the width
        // message must win.
        const char* refusal;
    } cases[] = {
        {360, 13, ""},       {360, 79, ""},      {360, 156, ""},     {360, 12, kHeight},
        {360, 157, kHeight}, {360, 0, kHeight},  {360, -1, kHeight}, {359, 79, kWidth},
        {361, 79, kWidth},   {100, 500, kWidth}, {0, 0, kWidth},     {720, 79, kWidth},
    };
    for (const auto& c : cases) {
        const LogoRows built = buildLogoRows(c.width, c.height, [](int, int) { return kBlack; });
        EXPECT_EQ(built.refusal, c.refusal) << c.width << " x " << c.height;
        EXPECT_EQ(built.ok(), *c.refusal == '\0') << c.width << " x " << c.height;
        // The height is cast only for an accepted picture, since -1 as a size_t would be a huge
        // count. A refused picture must have no rows.
        const std::size_t rows = built.ok() ? static_cast<std::size_t>(c.height) : 0;
        EXPECT_EQ(built.rows.size(), rows) << c.width << " x " << c.height;
    }
}

} // namespace
