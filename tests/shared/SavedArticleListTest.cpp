/*
 * Checks readSavedArticleList, which reads lines of name, price, extra1, rate and unit back into
 * ArticleRecord values and reports lines of any other form by number and reason. Prices are whole
 * hundredths here and may be negative, unlike the decimal prices of an article file.
 */
#include "SavedArticleList.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dravlin;

namespace {

TEST(SavedArticleListTest, ReadsBackWhatTheArticleWalkSaved) {
    const TempFolder folder("list.txt");
    const std::string path = folder.write("Hleb beli,6500,7,2,0\r\n"
                                          "Sok, jabuka,18900,0,1,4\r\n"
                                          "Popust,-100,0,1,0\n");
    std::vector<ArticleRecord> records;
    std::vector<RefusedLine> refused;
    ASSERT_TRUE(readSavedArticleList(path, records, refused));
    EXPECT_TRUE(refused.empty());
    ASSERT_EQ(records.size(), 3u);
    // The record holds the rate before extra1, the line after it: "7,2" in the file becomes 2, 7
    // here.
    EXPECT_EQ(records[0], (ArticleRecord{"Hleb beli", 6500, 2, 7, 0, 0}));
    // The name itself holds a comma, so the four numbers have to be taken from the end of the
    // line.
    EXPECT_EQ(records[1], (ArticleRecord{"Sok, jabuka", 18900, 1, 0, 0, 4}));
    EXPECT_EQ(records[2], (ArticleRecord{"Popust", -100, 1, 0, 0, 0}));
}

TEST(SavedArticleListTest, ALineOfAnotherFormIsLeftOutWithItsNumber) {
    const TempFolder folder("list.txt");
    // Numbers count lines of the file: the good second line and the empty third one both count,
    // and the empty line is refused, not skipped.
    const std::string path = folder.write("Hleb,45.50,2,0\r\n"    // an article file's line
                                          "Mleko,13900,0,1,4\r\n" // good
                                          "\r\n"                  // empty
                                          "Sir,12x,0,1,0\r\n"     // a price that is no number
                                          "Bad\x1BName,100,0,1,0\r\n");
    std::vector<ArticleRecord> records;
    std::vector<RefusedLine> refused;
    ASSERT_TRUE(readSavedArticleList(path, records, refused));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "Mleko");
    ASSERT_EQ(refused.size(), 4u);
    EXPECT_EQ(refused[0].line, 1);
    EXPECT_EQ(refused[0].reason, "red nije u obliku naziv,cena,extra1,stopa,jedinica");
    EXPECT_EQ(refused[1].line, 3);
    EXPECT_EQ(refused[2].line, 4);
    EXPECT_EQ(refused[3].line, 5);
    EXPECT_EQ(refused[3].reason, "naziv artikla sadrzi nedozvoljen znak 0x1B");
}

TEST(SavedArticleListTest, AMissingFileIsNotAnEmptyList) {
    std::vector<ArticleRecord> records{ArticleRecord{"kept", 1, 1, 0, 0, 0}};
    std::vector<RefusedLine> refused;
    // False, with the old record kept, lets a caller tell a missing file from a list without
    // articles.
    EXPECT_FALSE(readSavedArticleList("/nonexistent/list.txt", records, refused));
    EXPECT_EQ(records.size(), 1u);
}

} // namespace
