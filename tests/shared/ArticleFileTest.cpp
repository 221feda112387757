/*
 * Checks how readArticleFile turns the bytes of a comma-separated file into ArticleRecord values,
 * and which lines it refuses. The tests write exact bytes into a TempFolder, read the file back
 * and compare the list with records built by article(). Where refusals matter, a RefusedLine list
 * goes in as the third argument and is compared by line number (linesOf) or by full wording
 * (refusedLinesText). Single lines run through the parameterised ArticleLine suite, whole files
 * through tables inside the tests.
 */
#include "ArticleFile.h"
#include "RefusedLineNumbers.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

namespace dravlin {

// Has to stay in the record's own namespace, because gtest finds PrintTo by argument-dependent
// lookup. The name goes through PrintToString so that a control byte left in it shows as an escape
// in the failure text.
void PrintTo(const ArticleRecord& a, std::ostream* out) {
    *out << testing::PrintToString(a.name) << " " << a.price << " " << a.taxRate << " " << a.unit
         << " " << a.extra1 << " " << a.extra2;
}

} // namespace dravlin

using namespace dravlin;

namespace {

using Articles = std::vector<ArticleRecord>;

// Builds an expected record. The price is in hundredths, so 12.50 in a file is 1250 here. extra1
// and extra2 are not set and stay as a default-constructed ArticleRecord has them.
ArticleRecord article(std::string name, std::int32_t price, std::int32_t taxRate,
                      std::int32_t unit) {
    ArticleRecord a;
    a.name = std::move(name);
    a.price = price;
    a.taxRate = taxRate;
    a.unit = unit;
    return a;
}

// The line is given without its line end; the test adds CR LF, so the last field is read with a
// line end behind it.
struct LineCase {
    const char* line;
    ArticleRecord expected;
};

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << testing::PrintToString(c.line);
}

class ArticleLine : public testing::TestWithParam<LineCase> {};

TEST_P(ArticleLine, ReadsAsOneArticle) {
    const TempFolder folder;
    Articles articles;
    ASSERT_TRUE(readArticleFile(folder.write(std::string(GetParam().line) + "\r\n"), articles));
    EXPECT_EQ(articles, Articles{GetParam().expected});
}

// The price becomes hundredths with further digits cut, not rounded: 1.999 gives 199. It stops at
// a second dot (1.234.5 gives 123) and loses a minus sign (-5 gives 500), while the unit keeps its
// sign. A whole number stops at the first character that does not fit, so 3x is 3. Missing or
// empty numbers are 0, a fifth value is ignored, and spaces around the name stay part of it.
INSTANTIATE_TEST_SUITE_P(ArticleFile, ArticleLine,
                         testing::Values(LineCase{"Sok,99,2,1", article("Sok", 9900, 2, 1)},
                                         LineCase{"Sok,0.5,2,1", article("Sok", 50, 2, 1)},
                                         LineCase{"Sok,1.999,2,1", article("Sok", 199, 2, 1)},
                                         LineCase{"Sok,1.234.5,2,1", article("Sok", 123, 2, 1)},
                                         LineCase{"Sok,-5,2,1", article("Sok", 500, 2, 1)},
                                         LineCase{"Sok,12.50", article("Sok", 1250, 0, 0)},
                                         LineCase{"Sok,12.50,1,2,7", article("Sok", 1250, 1, 2)},
                                         LineCase{"Hleb beli,45.90,1,0",
                                                  article("Hleb beli", 4590, 1, 0)},
                                         LineCase{" Sok ,1, 3x,-1", article(" Sok ", 100, 3, -1)},
                                         LineCase{"Sok,,,", article("Sok", 0, 0, 0)}));

TEST(ArticleFile, EachPieceOfTheFileIsOneArticleInFileOrder) {
    const struct {
        const char* what;
        std::string bytes;
        Articles articles;
        // Cases without refusals leave this out, but it is still compared, so an unexpected
        // refusal fails them.
        std::vector<int> refused = {};
    } cases[] = {
        {"CR LF line ends",
         "Sok,99,2,1\r\nHleb beli,45.90,1,0\r\n",
         {article("Sok", 9900, 2, 1), article("Hleb beli", 4590, 1, 0)}},
        {"LF line ends",
         "Sok,99,2,1\nHleb beli,45.90,1,0\n",
         {article("Sok", 9900, 2, 1), article("Hleb beli", 4590, 1, 0)}},
        {"a 300-character line without commas is cut after 249",
         std::string(299, 'a') + "\r\n",
         {article(std::string(249, 'a'), 0, 0, 0)},
         {1}},
        {"a long name leaves its numbers to the next piece",
         std::string(250, 'a') + ",12,1,2\n",
         {article(std::string(249, 'a'), 0, 0, 0), article("a", 1200, 1, 2)}},
        {"a blank line would be an article named by its line end",
         "Sok,99,2,1\r\n\r\nHleb,1,1,0\r\n",
         {article("Sok", 9900, 2, 1), article("Hleb", 100, 1, 0)},
         {2}},
        {"a line without a comma keeps its line end in the name", "Sok\r\n", {}, {1}},
        {"a last line without line end",
         "Sok,99,2,1\nHleb",
         {article("Sok", 9900, 2, 1), article("Hleb", 0, 0, 0)}},
        {"an empty file", "", {}},
    };
    for (const auto& c : cases) {
        const TempFolder folder;
        // Starts with a record that no case expects, so a reader that appended instead of
        // replacing would fail. For the empty file the call returns true and the old record must
        // still be gone.
        Articles articles{article("old", 1, 1, 1)};
        std::vector<RefusedLine> refused;
        EXPECT_TRUE(readArticleFile(folder.write(c.bytes), articles, &refused)) << c.what;
        EXPECT_EQ(articles, c.articles) << c.what;
        EXPECT_EQ(linesOf(refused), c.refused) << c.what;
    }
}

// Files no editor should make, read by the same rules: each piece's text ending at a NUL, numbers
// saturating, every other byte kept as it is. The pieces themselves, a mebibyte line among them,
// are the piece reader's (TextModeFileTest).
TEST(ArticleFile, HostileFilesAreReadByTheRules) {
    using namespace std::string_literals;
    // More digits than a built-in integer holds, so adding them up without a limit would overflow.
    // Price and tax rate must stop at INT_MAX, and the unit with a minus sign at INT_MIN.
    const std::string nines(100, '9');
    // The literal is broken before each e because a hex escape takes in all hex digits that
    // follow: \xA0 with e right behind it would be read as a single escape.
    const std::string sugar = "\xC5\xA0"
                              "e\xC4\x87"
                              "er";
    const struct {
        const char* what;
        // Cases with a NUL carry the s suffix, which keeps the literal's full length. Built from a
        // plain char pointer, the string would end at the NUL and the bytes behind it would not
        // reach the file.
        std::string bytes;
        Articles articles;
        std::vector<int> refused = {};
    } cases[] = {
        {"a NUL ends the text of its line; the next line is read as usual",
         "Sok\0,99,2,1\nHleb,1,1,0\n"s,
         {article("Sok", 0, 0, 0), article("Hleb", 100, 1, 0)}},
        {"a NUL inside the price",
         "Sok,9\0"
         "9,2,1\n"s,
         {article("Sok", 900, 0, 0)}},
        {"a line that is only a NUL", "\0\r\n"s, {article("", 0, 0, 0)}},
        {"numbers of a hundred digits saturate",
         "Sok," + nines + "," + nines + "\nHleb,1,1,-" + nines + "\n",
         {article("Sok", INT_MAX, INT_MAX, 0), article("Hleb", 100, 1, INT_MIN)}},
        {"a hundred digits of leading zeros or of decimals",
         "Sok," + std::string(98, '0') + "12," + std::string(99, '0') + "3,1\nHleb,1." + nines +
             ",1,0\n",
         {article("Sok", 1200, 3, 1), article("Hleb", 199, 1, 0)}},
        {"bytes Windows-1250 leaves undefined stay as they are",
         "\x81\x83\x88\x90\x98,1,1,0\n",
         {article("\x81\x83\x88\x90\x98", 100, 1, 0)}},
        {"UTF-8 text after a byte order mark is read as UTF-8",
         "\xEF\xBB\xBF" + sugar + " \xE2\x82\xAC,1.5,2,1\r\n",
         {article("\x8A"
                  "e\xE6"
                  "er \x80",
                  150, 2, 1)}},
    };
    for (const auto& c : cases) {
        const TempFolder folder;
        Articles articles;
        std::vector<RefusedLine> refused;
        ASSERT_TRUE(readArticleFile(folder.write(c.bytes), articles, &refused)) << c.what;
        EXPECT_EQ(articles, c.articles) << c.what;
        EXPECT_EQ(linesOf(refused), c.refused) << c.what;
    }
}

// A name that carries the frame's own bytes could make an article line pay or cancel; its line
// is refused and named, and the lines around it are loaded as usual. TAB separates the line's
// values on the wire, so it is refused too.
TEST(ArticleFile, ALineWhoseNameCannotBeSentIsRefusedAndNamed) {
    const TempFolder folder;
    Articles articles;
    std::vector<RefusedLine> refused;
    // The second line holds ESC, backslashes and TABs but gets one refusal, which names the first
    // forbidden byte, 0x1B. The fourth and fifth lines hold one such byte each: TAB (0x09) and a
    // backslash (0x5C).
    ASSERT_TRUE(readArticleFile(folder.write("Sok,99,2,1\r\n"
                                             "Kafa\x1B\\\x1BP*e100000\t0\t0\tB8\x1B\\,45.50,1,0\r\n"
                                             "Hleb,1,1,0\r\n"
                                             "Mle\tko,2,1,0\r\n"
                                             "Pe\\ciVo,3,1,0\r\n"),
                                articles, &refused));
    // The extra parentheses keep the comma between the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(articles, (Articles{article("Sok", 9900, 2, 1), article("Hleb", 100, 1, 0)}));
    EXPECT_EQ(refusedLinesText(refused), "red 2: naziv artikla sadrzi nedozvoljen znak 0x1B\n"
                                         "red 4: naziv artikla sadrzi nedozvoljen znak 0x09\n"
                                         "red 5: naziv artikla sadrzi nedozvoljen znak 0x5C");
}

// The format is Windows-1250; a file an editor saved as UTF-8 gives the same articles, never
// "ÄŚokolada" for "Čokolada". A UTF-8 line with a character Windows-1250 lacks is refused by name.
TEST(ArticleFile, AUtf8FileGivesTheSameArticlesAsItsWindows1250Twin) {
    // Names are expected in Windows-1250 whichever encoding the file used: UTF-8 C4 8C comes out
    // as C8, C5 A0 as 8A and C4 87 as E6.
    const Articles expected = {article("\xC8okolada", 12000, 1, 0),
                               article("\x8A"
                                       "e\xE6"
                                       "er",
                                       9950, 2, 1),
                               article("Hleb", 100, 1, 0)};
    const struct {
        const char* what;
        std::string bytes;
    } files[] = {
        {"Windows-1250", "\xC8okolada,120.00,1,0\r\n\x8A"
                         "e\xE6"
                         "er,99.50,2,1\r\nHleb,1,1,0\r\n"},
        {"UTF-8", "\xC4\x8Cokolada,120.00,1,0\n\xC5\xA0"
                  "e\xC4\x87"
                  "er,99.50,2,1\nHleb,1,1,0\n"},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF\xC4\x8Cokolada,120.00,1,0\r\n\xC5\xA0"
                                         "e\xC4\x87"
                                         "er,99.50,2,1\r\nHleb,1,1,0"},
    };
    for (const auto& file : files) {
        const TempFolder folder;
        Articles articles;
        std::vector<RefusedLine> refused;
        ASSERT_TRUE(readArticleFile(folder.write(file.bytes), articles, &refused)) << file.what;
        EXPECT_EQ(articles, expected) << file.what;
        EXPECT_TRUE(refused.empty()) << file.what;
    }

    const TempFolder folder;
    Articles articles;
    std::vector<RefusedLine> refused;
    // There is no byte order mark here, yet the text is read as UTF-8. The last line has neither a
    // comma nor a line end and is refused for its character alone.
    ASSERT_TRUE(readArticleFile(folder.write("\xC4\x8Cokolada,120.00,1,0\n"
                                             "\xD0\x96ito,1,1,0\n"
                                             "Hleb,1,1,0\n"
                                             "\xF0\x9F\x98\x80"),
                                articles, &refused));
    EXPECT_EQ(articles, (Articles{expected[0], expected[2]}));
    EXPECT_EQ(refusedLinesText(refused),
              "red 2: tekst sadrzi znak \"\xD0\x96\" (U+0416) koji kodna strana Windows-1250 nema\n"
              "red 4: tekst sadrzi znak \"\xF0\x9F\x98\x80\" (U+1F600) koji kodna strana "
              "Windows-1250 nema");

    // After a byte-order mark the file says it is UTF-8: a line that is not is refused.
    ASSERT_TRUE(readArticleFile(folder.write("\xEF\xBB\xBFHleb,1,1,0\n\xC8okolada,1,1,0\n"),
                                articles, &refused));
    // The Windows-1250 file above has no mark, and its leading C8 byte was accepted as a letter.
    // Behind a mark the same byte is an error, and the line is not read as Windows-1250 instead.
    EXPECT_EQ(articles, (Articles{expected[2]}));
    // The list still held two refusals from the read before. Just the new one is left, so the
    // reader replaces the refused list as well instead of adding to it.
    EXPECT_EQ(refusedLinesText(refused), "red 2: tekst nije ispravan UTF-8 (bajt 0xC8)");
}

TEST(ArticleFile, AFileThatCannotBeOpenedLeavesTheListAsItWas) {
    const TempFolder folder;
    const Articles before{article("Sok", 9900, 2, 1)};
    Articles articles = before;
    // The subfolder is not created here, so opening fails. False tells the caller that the list is
    // still the old one, whereas an empty file returns true and empties it.
    EXPECT_FALSE(readArticleFile(folder.path("none/artikli.txt").string(), articles));
    EXPECT_EQ(articles, before);
}

TEST(ArticleFile, OpenMessageNamesTheFullPath) {
    EXPECT_EQ(articleFileOpenMessage("/home/kasa/artikli.txt"),
              "Problem pri otvaranju fajla: /home/kasa/artikli.txt");
}

} // namespace
