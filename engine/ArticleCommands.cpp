#include "ArticleCommands.h"

#include "Errors.h"
#include "Text.h"

#include <ostream>
#include <unordered_set>

namespace dravlin {

namespace {
constexpr const char* kArticleName = "naziv artikla";
} // namespace

void ArticleCommands::deleteAllArticles() {
    execute("%a", ParamList{});
}

void ArticleCommands::deleteArticle(const std::string& name) {
    execute("#d", ParamList{{name, ParamKind::LineTerminated, kArticleName}});
}

void ArticleCommands::writeArticle(const ArticleRecord& article) {
    execute("#r", ParamList{{article.name, ParamKind::LineTerminated, kArticleName},
                            {numberText(article.price), ParamKind::TabTerminated},
                            {numberText(article.taxRate), ParamKind::UnitTerminated},
                            {numberText(article.unit), ParamKind::UnitTerminated}});
}

ArticleRecord ArticleCommands::readArticle(const std::string& name, std::int32_t mode) {
    std::string data = executeRead("$o", ParamList{{name, ParamKind::LineTerminated, kArticleName},
                                                   {numberText(mode), ParamKind::UnitTerminated}});
    ArticleRecord article;
    article.name = popField(data, ctl::LF);
    article.price = readNumber(popField(data, ctl::TAB));
    article.taxRate = readNumber(popField(data, ctl::US));
    article.unit = readNumber(popField(data, ctl::US));
    article.extra1 = readNumber(popField(data, ctl::TAB));
    article.extra2 = readNumber(popField(data, ctl::TAB));
    return article;
}

void ArticleCommands::readAllArticles(const ArticleObserver& afterEach) {
    const ArticleRecord first = readArticle({}, kReadNext);
    const std::string lastName = readArticle({}, kReadLast).name;
    articles_.clear();
    articlesComplete_ = false;
    articles_.push_back(first);
    if (afterEach) {
        afterEach(articles_.size());
    }

    // Names are unique in the register, so a name seen twice means its answers go round in a
    // circle (typically a refusal repeated for every read) and the last article will never come.
    // That is the register's answers falling out of step with the walk: a sync error, not a wait
    // that ran out.
    std::unordered_set<std::string> seen{first.name};
    while (articles_.back().name != lastName) {
        if (articles_.size() >= kMaxArticles) {
            throw CommError{kErrorSync};
        }
        ArticleRecord next = readArticle(articles_.back().name, kReadNext);
        if (!seen.insert(next.name).second) {
            throw CommError{kErrorSync};
        }
        articles_.push_back(std::move(next));
        if (afterEach) {
            afterEach(articles_.size());
        }
    }
    articlesComplete_ = true;
}

void ArticleCommands::saveArticleList(std::ostream& out) const {
    for (const ArticleRecord& article : articles_) {
        // numberText rather than operator<<, which would follow the stream's locale.
        const std::string line = article.name + ',' + numberText(article.price) + ',' +
                                 numberText(article.extra1) + ',' + numberText(article.taxRate) +
                                 ',' + numberText(article.unit) + "\r\n";
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
    }
}

} // namespace dravlin
