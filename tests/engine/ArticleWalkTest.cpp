// Reading the register's article database one by one, and the saved article list.
#include "Errors.h"
#include "ScriptedRegister.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

using namespace testkit;
using dravlin::ArticleCommands;
using dravlin::ArticleRecord;

namespace {

ArticleRecord article(const std::string& name, int price = 100, int taxRate = 1, int unit = 0,
                      int extra1 = 0, int extra2 = 0) {
    ArticleRecord a;
    a.name = name;
    a.price = price;
    a.taxRate = taxRate;
    a.unit = unit;
    a.extra1 = extra1;
    a.extra2 = extra2;
    return a;
}

// The "$o" reply data of one article.
std::string articleData(const ArticleRecord& a) {
    return a.name + LF + std::to_string(a.price) + TAB + std::to_string(a.taxRate) + US +
           std::to_string(a.unit) + US + std::to_string(a.extra1) + TAB + std::to_string(a.extra2) +
           TAB;
}

// An article database in the register's own order. "after" overrides what follows a name.
struct ArticleDatabase {
    std::vector<ArticleRecord> items;

    std::string reply(const std::string& request) const {
        std::string params = request.substr(2);
        const std::string name = dravlin::popField(params, '\n');
        const std::string mode = dravlin::popField(params, '\x1F');
        if (items.empty()) {
            return refused(request, 20);
        }
        if (name.empty()) {
            return accepted(request, articleData(mode == "2" ? items.back() : items.front()));
        }
        for (std::size_t i = 0; i + 1 < items.size(); ++i) {
            if (items[i].name == name) {
                return accepted(request, articleData(items[i + 1]));
            }
        }
        return refused(request, 20);
    }
};

void serve(ScriptedRegister& reg, const ArticleDatabase& db) {
    reg.answer = [&db](const std::string& request) { return db.reply(request); };
}

std::string readRequest(const std::string& name, int mode) {
    return "$o" + name + LF + std::to_string(mode) + US;
}

TEST(ReadArticle, FieldsInReplyOrder) {
    ScriptedRegister reg;
    reg.answer = [](const std::string& request) {
        return accepted(request, "Hleb beli" + LF + "4590" + TAB + "1" + US + "2" + US + "5" + TAB +
                                     "7" + TAB);
    };
    EXPECT_EQ(reg.session.readArticle("", 4), article("Hleb beli", 4590, 1, 2, 5, 7));
}

TEST(ReadArticle, RefusalGivesTheStatusAsName) {
    ScriptedRegister reg;
    reg.answer = [](const std::string& request) { return refused(request, 20); };
    EXPECT_EQ(reg.session.readArticle("Sok", 4), article("20", 0, 0, 0, 0, 0));
}

struct WalkCase {
    std::string name;
    std::vector<ArticleRecord> database;
    std::vector<std::string> requests;
};

void PrintTo(const WalkCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadAllArticles : public ::testing::TestWithParam<WalkCase> {};

TEST_P(ReadAllArticles, ListsFirstToLastOnceEach) {
    ScriptedRegister reg;
    const ArticleDatabase db{GetParam().database};
    serve(reg, db);
    reg.session.readAllArticles();
    EXPECT_EQ(reg.session.articles(), GetParam().database);
    EXPECT_TRUE(reg.session.articlesComplete());
    EXPECT_EQ(reg.requests, GetParam().requests);
}

INSTANTIATE_TEST_SUITE_P(
    Databases, ReadAllArticles,
    ::testing::Values(
        WalkCase{"OneArticle",
                 {article("Sok", 9900, 2, 1, 5, 0)},
                 {readRequest("", 4), readRequest("", 2)}},
        WalkCase{"ThreeArticles",
                 {article("Hleb", 4550, 3, 2), article("Mleko", 9900, 2, 4, 1, 2),
                  article("Sok", 12000, 1, 0)},
                 {readRequest("", 4), readRequest("", 2), readRequest("Hleb", 4),
                  readRequest("Mleko", 4)}},
        // Names are compared whole: a prefix of the last name is not the last article.
        WalkCase{"NamesThatArePrefixes",
                 {article("Sok"), article("Sok jabuka"), article("Sok ")},
                 {readRequest("", 4), readRequest("", 2), readRequest("Sok", 4),
                  readRequest("Sok jabuka", 4)}}),
    [](const auto& info) { return info.param.name; });

struct RefusedWalkCase {
    std::string name;
    std::vector<ArticleRecord> database;
    std::string refusedRequest; // empty: the database answers every read
    int status;
    std::vector<std::string> collected;
    bool complete;
    std::vector<std::string> requests;
};

void PrintTo(const RefusedWalkCase& c, std::ostream* out) {
    *out << c.name;
}

class RefusedWalk : public ::testing::TestWithParam<RefusedWalkCase> {};

// A refusal is never an article. After a whole walk over another database, so that nothing of an
// earlier list or its completeness survives a refused walk.
TEST_P(RefusedWalk, EndsAtTheRefusalWithoutARecordOfIt) {
    const RefusedWalkCase& c = GetParam();
    ScriptedRegister reg;
    const ArticleDatabase earlier{{article("Staro")}};
    serve(reg, earlier);
    reg.session.readAllArticles();
    ASSERT_TRUE(reg.session.articlesComplete());

    const ArticleDatabase db{c.database};
    reg.answer = [&db, &c](const std::string& request) {
        return request == c.refusedRequest ? refused(request, c.status) : db.reply(request);
    };
    reg.requests.clear();
    reg.session.readAllArticles();

    std::vector<std::string> names;
    for (const ArticleRecord& a : reg.session.articles()) {
        names.push_back(a.name);
    }
    EXPECT_EQ(names, c.collected);
    EXPECT_EQ(reg.session.articlesComplete(), c.complete);
    EXPECT_EQ(dravlin::processLastStatus(), c.status);
    EXPECT_EQ(reg.requests, c.requests);
}

const std::vector<ArticleRecord> kThree{article("Hleb"), article("Mleko"), article("Sok")};

INSTANTIATE_TEST_SUITE_P(
    Registers, RefusedWalk,
    ::testing::Values(
        // "No such article" for the first read: a register without articles, whose whole
        // database is the empty list. The last article is not asked for.
        RefusedWalkCase{"EmptyRegister", {}, "", 20, {}, true, {readRequest("", 4)}},
        // Any other refusal of the first read says nothing of the database.
        RefusedWalkCase{
            "FirstRefused", kThree, readRequest("", 4), 57, {}, false, {readRequest("", 4)}},
        // "No such article" for the last one although there is a first: not an empty register.
        RefusedWalkCase{"LastRefused",
                        kThree,
                        readRequest("", 2),
                        20,
                        {},
                        false,
                        {readRequest("", 4), readRequest("", 2)}},
        RefusedWalkCase{"MiddleRefused",
                        kThree,
                        readRequest("Mleko", 4),
                        57,
                        {"Hleb", "Mleko"},
                        false,
                        {readRequest("", 4), readRequest("", 2), readRequest("Hleb", 4),
                         readRequest("Mleko", 4)}},
        // The register forgot where it was: every read after the first refused, the walk stops
        // at the first of them rather than taking "20" for a name.
        RefusedWalkCase{"EveryReadAfterTheFirstRefused",
                        {article("A"), article("Z")},
                        readRequest("A", 4),
                        20,
                        {"A"},
                        false,
                        {readRequest("", 4), readRequest("", 2), readRequest("A", 4)}}),
    [](const auto& info) { return info.param.name; });

TEST(ReadAllArticlesEdge, ANewWalkReplacesTheList) {
    ScriptedRegister reg;
    ArticleDatabase db{{article("Hleb"), article("Mleko")}};
    serve(reg, db);
    reg.session.readAllArticles();
    db.items = {article("Sok")};
    reg.session.readAllArticles();
    EXPECT_EQ(reg.session.articles(), std::vector<ArticleRecord>{article("Sok")});
}

struct BrokenWalkCase {
    std::string name;
    // Reply data for "$o" after the named article; the first article is A and the last Z.
    std::string (*next)(const std::string& after);
    std::vector<std::string> collected;
};

void PrintTo(const BrokenWalkCase& c, std::ostream* out) {
    *out << c.name;
}

class EndlessWalk : public ::testing::TestWithParam<BrokenWalkCase> {};

// A register that never comes round to the last article ends the walk with a sync error once a
// name repeats; what was collected until then stays in the list.
TEST_P(EndlessWalk, EndsWithSyncErrorWhenANameRepeats) {
    ScriptedRegister reg;
    const auto next = GetParam().next;
    reg.answer = [next](const std::string& request) {
        std::string params = request.substr(2);
        const std::string name = dravlin::popField(params, '\n');
        const std::string mode = dravlin::popField(params, '\x1F');
        if (name.empty()) {
            return accepted(request, articleData(article(mode == "2" ? "Z" : "A")));
        }
        return accepted(request, articleData(article(next(name))));
    };
    try {
        reg.session.readAllArticles();
        ADD_FAILURE() << "the walk ended normally";
    } catch (const dravlin::CommError& e) {
        EXPECT_EQ(e.code, dravlin::kErrorSync);
    }
    std::vector<std::string> names;
    for (const ArticleRecord& a : reg.session.articles()) {
        names.push_back(a.name);
    }
    EXPECT_EQ(names, GetParam().collected);
    // first, last, then one read per collected article (the last one brought the repeat)
    EXPECT_EQ(reg.requests.size(), GetParam().collected.size() + 2);
}

INSTANTIATE_TEST_SUITE_P(Registers, EndlessWalk,
                         ::testing::Values(
                             // The register's order runs A, B, C and back to A, never reaching Z.
                             BrokenWalkCase{"CircularOrder",
                                            [](const std::string& after) {
                                                return std::string{after == "A"   ? "B"
                                                                   : after == "B" ? "C"
                                                                                  : "A"};
                                            },
                                            {"A", "B", "C"}}),
                         [](const auto& info) { return info.param.name; });

TEST(ReadAllArticlesEdge, EndlessFreshNamesStopAtTheCapacity) {
    ScriptedRegister reg;
    int served = 0;
    reg.answer = [&served](const std::string& request) {
        std::string params = request.substr(2);
        const std::string name = dravlin::popField(params, '\n');
        const std::string mode = dravlin::popField(params, '\x1F');
        if (name.empty() && mode == "2") {
            return accepted(request, articleData(article("Kraj")));
        }
        return accepted(request, articleData(article("Artikal" + std::to_string(++served))));
    };
    try {
        reg.session.readAllArticles();
        ADD_FAILURE() << "the walk ended normally";
    } catch (const dravlin::CommError& e) {
        EXPECT_EQ(e.code, dravlin::kErrorSync);
    }
    EXPECT_EQ(reg.session.articles().size(), ArticleCommands::kMaxArticles);
    EXPECT_EQ(reg.session.articles().back().name,
              "Artikal" + std::to_string(ArticleCommands::kMaxArticles));
    EXPECT_EQ(reg.requests.size(), ArticleCommands::kMaxArticles + 1);
}

TEST(ReadAllArticlesEdge, LineFailureMidWalkKeepsWhatWasRead) {
    ScriptedRegister reg;
    const ArticleDatabase db{{article("Hleb"), article("Mleko"), article("Sok")}};
    serve(reg, db);
    reg.garbledReply = 3; // the read after Mleko
    EXPECT_THROW(reg.session.readAllArticles(), dravlin::CommError);
    EXPECT_EQ(reg.session.articles(),
              (std::vector<ArticleRecord>{article("Hleb"), article("Mleko")}));
}

TEST(ReadAllArticlesEdge, LineFailureBeforeTheWalkKeepsTheOldList) {
    ScriptedRegister reg;
    const ArticleDatabase db{{article("Hleb"), article("Mleko")}};
    serve(reg, db);
    reg.session.readAllArticles();
    reg.garbledReply = reg.requests.size() + 1; // the read of the last article
    EXPECT_THROW(reg.session.readAllArticles(), dravlin::CommError);
    EXPECT_EQ(reg.session.articles(),
              (std::vector<ArticleRecord>{article("Hleb"), article("Mleko")}));
}

struct SaveCase {
    std::string name;
    std::vector<ArticleRecord> database;
    std::string file;
};

void PrintTo(const SaveCase& c, std::ostream* out) {
    *out << c.name;
}

class SaveArticleList : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveArticleList, WritesNamePriceExtra1RateUnitLines) {
    ScriptedRegister reg;
    const ArticleDatabase db{GetParam().database};
    serve(reg, db);
    if (!db.items.empty()) {
        reg.session.readAllArticles();
    }
    std::ostringstream out;
    reg.session.saveArticleList(out);
    EXPECT_EQ(out.str(), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, SaveArticleList,
    ::testing::Values(
        SaveCase{"NothingRead", {}, ""},
        SaveCase{"OneArticle", {article("Sok", 9900, 2, 1, 5, 8)}, "Sok,9900,5,2,1\r\n"},
        // Names are written as held, commas and blanks included; numbers keep their sign.
        SaveCase{"SeveralArticles",
                 {article("Hleb beli", 4590, 1, 0), article("Kafa, 200g", -150, 3, 2, -4),
                  article("Sok", 2147483647, 9, 7, 0)},
                 "Hleb beli,4590,0,1,0\r\nKafa, 200g,-150,-4,3,2\r\nSok,2147483647,0,9,7\r\n"}),
    [](const auto& info) { return info.param.name; });

} // namespace

// The walk reports each article as it comes, so a long walk can be shown and stopped between two
// reads; only a walk that reached the last article counts as the whole database.
TEST(ReadAllArticlesEdge, ReportsEachArticleAndCanBeStoppedBetweenReads) {
    struct Stop {};
    ScriptedRegister reg;
    const ArticleDatabase db{{article("Hleb"), article("Mleko"), article("Sok"), article("Voda")}};
    serve(reg, db);

    std::vector<std::size_t> counts;
    reg.session.readAllArticles([&counts](std::size_t read) { counts.push_back(read); });
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 2, 3, 4}));
    EXPECT_TRUE(reg.session.articlesComplete());

    reg.requests.clear();
    EXPECT_THROW(reg.session.readAllArticles([](std::size_t read) {
        if (read == 2) {
            throw Stop{};
        }
    }),
                 Stop);
    EXPECT_EQ(reg.requests.size(), 3u); // first, last, the second; no read after the stop
    EXPECT_EQ(reg.session.articles(),
              (std::vector<ArticleRecord>{article("Hleb"), article("Mleko")}));
    EXPECT_FALSE(reg.session.articlesComplete());
}
