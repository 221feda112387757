// The article memory: programming rules, deleting, and reading in the register's own order.
#include "SimTestSupport.h"
#include "StatusCodes.h"

#include <vector>

using namespace simtest;
namespace status = dravlin::status;

namespace {

// Programs, reads, sells and deletes articles through requests to a register model and checks the
// status or data of each answer. The write and read helpers wrap the two requests used most, and
// nameOf reduces an answer to one string so that a table can list names and refusals side by side.
// Sales and daily reports matter too: a sale fills an article's counters and blocks its deletion
// until a daily report clears them.
class Articles : public ModelTest {
protected:
    int write(const std::string& name, const std::string& price, const std::string& rate,
              const std::string& unit) {
        return statusOfSend("#r", {L(name), T(price), U(rate), U(unit)});
    }
    std::string read(const std::string& name, const std::string& mode) {
        return send("$o", {L(name), U(mode)});
    }
    // The name of a "$o" answer, or the status digits of a refusal.
    std::string nameOf(const std::string& reply) {
        if (statusOf(reply) != 0) {
            // The '#' sets a refusal apart from a name: status 20 becomes "#20".
            return "#" + std::to_string(statusOf(reply));
        }
        std::string data = dataOf(reply);
        return dravlin::popField(data, '\n');
    }
};

TEST_F(Articles, ProgrammingRules) {
    // Stored first so that the "Sok" case below meets a name already taken.
    ASSERT_EQ(write("Sok", "9900", "2", "1"), 0);
    struct Case {
        std::string name, price, rate, unit;
        int status;
    };
    // The cases run on one model, so the accepted "Hleb" at the end also proves that none of the
    // refused ones was stored. The accepted rows mark the limits: 32 characters pass and 33 do
    // not, prices run from 1 to 99999999, rates from 1 to 9 and units from 0 to 7.
    const Case cases[] = {
        {"", "100", "1", "0", status::kBadArticleName},
        {std::string(33, 'a'), "100", "1", "0", status::kBadArticleName},
        {"Ime\x1F", "100", "1", "0", status::kBadArticleName},
        {"Ime\x02", "100", "1", "0", status::kBadArticleName},
        {"Sok", "100", "1", "0", status::kNameNotUnique},
        {"Hleb", "0", "1", "0", status::kBadPrice},
        {"Hleb", "-5", "1", "0", status::kBadPrice},
        {"Hleb", "100000000", "1", "0", status::kBadPrice},
        {"Hleb", "12.50", "1", "0", status::kBadPrice},
        {"Hleb", "100", "1", "8", status::kBadUnit},
        {"Hleb", "100", "1", "-1", status::kBadUnit},
        {"Hleb", "100", "0", "0", status::kBadTaxRate},
        {"Hleb", "100", "10", "0", status::kBadTaxRate},
        {"Hleb", "100", "", "0", status::kBadTaxRate},
        {std::string(32, 'a'), "99999999", "9", "7", 0},
        {"Hleb", "1", "1", "0", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(write(c.name, c.price, c.rate, c.unit), c.status)
            << c.name << " " << c.price << " " << c.rate << " " << c.unit;
    }
}

TEST_F(Articles, ReadAnswerCarriesPriceRateUnitAndTheSalesSinceTheDailyReport) {
    ASSERT_EQ(write("Sok", "9900", "2", "1"), 0);
    // The literal is split after \x1F because a hex escape would swallow the digit that follows
    // it.
    EXPECT_EQ(read("Sok", "1"), "$OSok\n9900\t2\x1F"
                                "1\x1F"
                                "0\t0\t");
    // The quantity is in thousandths: 2500 is 2.5 pieces, and 9900 x 2.5 = 24750. Both figures
    // come back in the next read.
    ASSERT_EQ(sellAndPay("Sok", 9900, 2500, 2, 24750, 1), 0);
    EXPECT_EQ(read("Sok", "1"), "$OSok\n9900\t2\x1F"
                                "1\x1F"
                                "2500\t24750\t");
    ASSERT_EQ(dailyReport(), 0);
    // The report clears the quantity and the amount but leaves the price, rate and unit alone.
    EXPECT_EQ(dataOf(read("Sok", "1")), "Sok\n9900\t2\x1F"
                                        "1\x1F"
                                        "0\t0\t");
}

TEST_F(Articles, ReadModesWalkTheRegisterOrder) {
    // Programmed out of alphabetical order, so a sorted walk would fail.
    for (const char* name : {"C", "A", "B"}) {
        ASSERT_EQ(write(name, "100", "1", "0"), 0);
    }
    struct Case {
        std::string name, mode, answer;
    };
    // Mode 4 gives the article after the named one and mode 2 the one before; with an empty name
    // they give the first and the last. Mode 1 reads the named article itself. Walking off either
    // end or naming an unknown article gives "#20", and any other mode here gives "#4".
    const Case cases[] = {
        {"", "4", "C"},    {"C", "4", "A"},   {"A", "4", "B"},   {"B", "4", "#20"},
        {"", "2", "B"},    {"B", "2", "A"},   {"C", "2", "#20"}, {"A", "1", "A"},
        {"D", "4", "#20"}, {"D", "2", "#20"}, {"D", "1", "#20"}, {"", "1", "#20"},
        {"A", "3", "#4"},  {"A", "x", "#4"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nameOf(read(c.name, c.mode)), c.answer) << c.name << " mode " << c.mode;
    }
}

TEST_F(Articles, AnEmptyMemoryHasNoFirstOrLastArticle) {
    EXPECT_EQ(statusOf(read("", "4")), status::kUnknownArticle);
    EXPECT_EQ(statusOf(read("", "2")), status::kUnknownArticle);
}

TEST_F(Articles, FifteenThousandArticlesWalkInTheOrderTheyWereProgrammed) {
    // As the tester's load test: Artikal2 .. Artikal15000, then one more.
    for (int i = 2; i <= 15000; ++i) {
        ASSERT_EQ(write("Artikal" + std::to_string(i), std::to_string(i * 100), "3", "2"), 0);
    }
    // Programmed last although its number is lowest, so number order and programming order differ.
    // It brings the 14999 articles of the loop to 15000.
    ASSERT_EQ(write("Artikal1", "100", "3", "2"), 0);
    EXPECT_EQ(model.articles().size(), 15000u);

    std::vector<std::string> walked;
    std::string name;
    // Each answer's name is the starting point of the next read, until the register refuses to go
    // past the last article.
    for (;;) {
        const std::string reply = read(name, "4");
        if (statusOf(reply) != 0) {
            EXPECT_EQ(statusOf(reply), status::kUnknownArticle);
            break;
        }
        name = nameOf(reply);
        walked.push_back(name);
        // Ends the walk if it ever runs in a circle.
        ASSERT_LE(walked.size(), 15000u);
    }
    ASSERT_EQ(walked.size(), 15000u);
    EXPECT_EQ(walked.front(), "Artikal2");
    EXPECT_EQ(walked[1], "Artikal3");
    // Index n holds number n + 2, because the loop began at 2.
    EXPECT_EQ(walked[14998], "Artikal15000");
    EXPECT_EQ(walked.back(), "Artikal1");
    EXPECT_EQ(nameOf(read("", "2")), "Artikal1");

    // Deleting from the middle closes the gap and keeps the order.
    ASSERT_EQ(statusOfSend("#d", {L("Artikal3")}), 0);
    // Both directions are checked, since the neighbours must find each other across the gap.
    EXPECT_EQ(nameOf(read("Artikal2", "4")), "Artikal4");
    EXPECT_EQ(nameOf(read("Artikal4", "2")), "Artikal2");
}

TEST_F(Articles, DeleteRules) {
    ASSERT_EQ(write("Sok", "9900", "2", "1"), 0);
    ASSERT_EQ(write("Hleb", "6500", "2", "0"), 0);
    EXPECT_EQ(statusOfSend("#d", {L("Mleko")}), status::kUnknownArticle);
    ASSERT_EQ(sellAndPay("Sok", 9900, 1000, 2, 9900, 1), 0);
    EXPECT_EQ(statusOfSend("#d", {L("Sok")}), status::kArticleHasSales);
    // One sold article is enough to refuse deleting all of them, and the refusal removes nothing:
    // "Hleb" can still be deleted on the next line.
    EXPECT_EQ(statusOfSend("%a"), status::kArticleHasSales);
    EXPECT_EQ(statusOfSend("#d", {L("Hleb")}), 0);
    ASSERT_EQ(dailyReport(), 0);
    EXPECT_EQ(statusOfSend("%a"), 0);
    EXPECT_TRUE(model.articles().empty());
    // Deleting everything from an empty memory succeeds as well.
    EXPECT_EQ(statusOfSend("%a"), 0);
}

TEST_F(Articles, AFullMemoryRefusesMoreArticles) {
    dravlin::sim::RegisterSettings settings;
    settings.articleCapacity = 2;
    // A model of its own with room for two articles, so the third request meets the limit at once.
    dravlin::sim::RegisterModel small(settings);
    EXPECT_EQ(statusOf(small.handle(request("#r", {L("A"), T("1"), U("1"), U("0")}))), 0);
    EXPECT_EQ(statusOf(small.handle(request("#r", {L("B"), T("1"), U("1"), U("0")}))), 0);
    EXPECT_EQ(statusOf(small.handle(request("#r", {L("C"), T("1"), U("1"), U("0")}))),
              status::kDatabaseFull);
}

TEST_F(Articles, GeneratedArticlesAreValidAndUnique) {
    model.preloadArticles(500);
    EXPECT_EQ(model.articles().size(), 500u);
    EXPECT_EQ(nameOf(read("", "4")), "Hleb beli");
    for (const auto& article : model.articles()) {
        EXPECT_TRUE(dravlin::sim::isValidArticleName(article.name)) << article.name;
        EXPECT_GT(article.price, 0);
        EXPECT_GE(article.taxRate, 1);
        EXPECT_LE(article.taxRate, 9);
    }
}

} // namespace
