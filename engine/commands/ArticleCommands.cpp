#include "ArticleCommands.h"

#include "Errors.h"
#include "StatusCodes.h"
#include "Text.h"

#include <optional>
#include <ostream>
#include <unordered_set>

namespace dravlin {

namespace {
constexpr const char* kArticleName = "naziv artikla";

// A walk's read: nothing when the register refused it, whose record would carry the status
// digits as a name.
std::optional<ArticleRecord> readUnlessRefused(ArticleCommands& articles, const std::string& name,
                                               std::int32_t mode) {
    ArticleRecord article = articles.readArticle(name, mode);
    if (articles.lastStatus() != status::kOk) {
        return std::nullopt;
    }
    return article;
}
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
    const std::optional<ArticleRecord> first = readUnlessRefused(*this, {}, kReadNext);
    if (!first) {
        articles_.clear();
        // "No such article" for the very first one is a register without articles: that list is
        // the whole database. Any other refusal leaves the walk undone.
        articlesComplete_ = lastStatus() == status::kUnknownArticle;
        return;
    }
    const std::optional<ArticleRecord> last = readUnlessRefused(*this, {}, kReadLast);
    articles_.clear();
    articlesComplete_ = false;
    if (!last) {
        return;
    }
    articles_.push_back(*first);
    if (afterEach) {
        afterEach(articles_.size());
    }

    // Names are unique in the register, so a name seen twice means its answers go round in a
    // circle and the last article will never come. That is the register's answers falling out
    // of step with the walk: a sync error, not a wait that ran out.
    std::unordered_set<std::string> seen{first->name};
    while (articles_.back().name != last->name) {
        if (articles_.size() >= kMaxArticles) {
            throw CommError{kErrorSync};
        }
        std::optional<ArticleRecord> next =
            readUnlessRefused(*this, articles_.back().name, kReadNext);
        if (!next) {
            return;
        }
        if (!seen.insert(next->name).second) {
            throw CommError{kErrorSync};
        }
        articles_.push_back(std::move(*next));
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
