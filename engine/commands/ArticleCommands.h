#pragma once

#include "EcrProtocol.h"
#include "Records.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace dravlin {

// The register's article (PLU) database, addressed by article name. A name the frame cannot carry
// (TextField.h) raises TextFieldError before anything is sent.
class ArticleCommands : public EcrProtocol {
public:
    ~ArticleCommands() override = default;

    // Modes of readArticle: with an empty name, 4 gives the first article and 2 the last one;
    // with a name, 4 gives the article after it.
    static constexpr int kReadNext = 4;
    static constexpr int kReadLast = 2;

    // The most articles a walk collects. The register holds well under this (the load test
    // programs 14,999), so a walk that gets this far without reaching the last article is going
    // round in circles.
    static constexpr std::size_t kMaxArticles = 20000;

    void deleteAllArticles();
    void deleteArticle(const std::string& name);
    // Sends name, price, tax rate and unit; extra1 and extra2 are never sent.
    void writeArticle(const ArticleRecord& article);
    // After a refusal the name holds the status digits and the numbers are 0.
    // @throws CommError kErrorSync when the reply was not understood
    ArticleRecord readArticle(const std::string& name, std::int32_t mode);

    // Called with the count read so far after each article of a walk; what it throws ends the walk
    // as a link error would (so a long walk can be stopped between two reads).
    using ArticleObserver = std::function<void(std::size_t readSoFar)>;

    // Replaces `articles` with every article from the first to the last in the register's order.
    // A register that refuses the first read with kUnknownArticle holds no articles: the list is
    // empty and complete, and the last article is not asked for. Any other refusal ends the walk
    // where it came: `articles` holds what was read before it (never the refusal),
    // articlesComplete() is false, and lastStatus() tells what the register said.
    // @throws CommError kErrorSync when the walk cannot reach the last article (a name comes back
    //         twice, or kMaxArticles are collected); `articles` keeps what was collected.
    // @throws TextFieldError when the register gives a name that cannot be asked about in turn.
    void readAllArticles(const ArticleObserver& afterEach = {});

    const std::vector<ArticleRecord>& articles() const { return articles_; }
    // True when `articles` holds a walk that reached the register's last article: a walk that
    // ended early leaves a part of the database, which must not pass for the whole of it.
    bool articlesComplete() const { return articlesComplete_; }

    // One line per article: name,price,extra1,taxRate,unit CR LF; nothing for an empty list. The
    // stream should be binary, so that CR LF is written as it stands.
    void saveArticleList(std::ostream& out) const;

private:
    std::vector<ArticleRecord> articles_;
    bool articlesComplete_ = false;
};

} // namespace dravlin
