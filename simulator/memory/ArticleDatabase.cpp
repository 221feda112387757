/*
 * Keeps articles in a linked list in programming order, with a hash index from name to list
 * position. List iterators stay valid while other articles come and go, so the index needs no
 * repair after an add or a remove. Every change to the set of articles must touch both containers.
 * The rest of the code checks article names and generates stock to fill the memory.
 */
#include "ArticleDatabase.h"

#include <cstdio>
#include <iterator>

namespace dravlin::sim {

const Article* ArticleDatabase::find(const std::string& name) const {
    const auto found = index_.find(name);
    return found == index_.end() ? nullptr : &*found->second;
}

// The pointer stays good until this article is removed. Its name must not be changed through it,
// as the index would keep the old key.
Article* ArticleDatabase::find(const std::string& name) {
    const auto found = index_.find(name);
    return found == index_.end() ? nullptr : &*found->second;
}

bool ArticleDatabase::add(Article article) {
    if (full() || index_.count(article.name) != 0) {
        return false;
    }
    // Copied before the article is moved into the list, which may leave its name empty.
    std::string key = article.name;
    list_.push_back(std::move(article));
    index_.emplace(std::move(key), std::prev(list_.end()));
    return true;
}

bool ArticleDatabase::remove(const std::string& name) {
    const auto found = index_.find(name);
    if (found == index_.end()) {
        return false;
    }
    // The list entry goes first, while found still holds its position; erasing the index entry
    // first would invalidate found.
    list_.erase(found->second);
    index_.erase(found);
    return true;
}

void ArticleDatabase::clear() {
    list_.clear();
    index_.clear();
}

const Article* ArticleDatabase::first() const {
    return list_.empty() ? nullptr : &list_.front();
}

const Article* ArticleDatabase::last() const {
    return list_.empty() ? nullptr : &list_.back();
}

// Null means either the last article or an unknown name; a caller who must tell them apart uses
// find.
const Article* ArticleDatabase::next(const std::string& name) const {
    const auto found = index_.find(name);
    if (found == index_.end()) {
        return nullptr;
    }
    const auto after = std::next(found->second);
    return after == list_.end() ? nullptr : &*after;
}

const Article* ArticleDatabase::previous(const std::string& name) const {
    const auto found = index_.find(name);
    // The first article has to be caught here, as stepping back from begin() is undefined.
    if (found == index_.end() || found->second == list_.begin()) {
        return nullptr;
    }
    return &*std::prev(found->second);
}

bool ArticleDatabase::anySales() const {
    for (const auto& article : list_) {
        // Either figure counts, so an article sold at price 0 still shows as sold.
        if (article.soldQuantity != 0 || article.soldAmount != 0) {
            return true;
        }
    }
    return false;
}

void ArticleDatabase::clearSales() {
    for (auto& article : list_) {
        article.soldQuantity = 0;
        article.soldAmount = 0;
    }
}

bool isValidArticleName(const std::string& name) {
    // The length is in bytes, so a character encoded in several bytes uses up more of the 32.
    if (name.empty() || name.size() > kMaxArticleName) {
        return false;
    }
    for (char c : name) {
        // Where char is signed, a byte such as 0xC8 would be negative and count as below 0x20; the
        // cast keeps letters above ASCII valid.
        if (static_cast<unsigned char>(c) < 0x20) {
            return false;
        }
    }
    return true;
}

std::vector<Article> generateArticles(std::size_t count) {
    struct Stock {
        const char* name;
        std::int32_t price;
        std::int32_t taxRate;
        std::int32_t unit;
    };
    // Prices are in hundredths: 6500 is 65.00.
    static constexpr Stock kAssortment[] = {
        {"Hleb beli", 6500, 2, 0},       {"Mleko 1l", 13900, 2, 4},
        {"Jogurt 1kg", 15900, 2, 0},     {"Sok od jabuke 1l", 18900, 1, 4},
        {"Voda 1.5l", 7900, 1, 4},       {"Kafa 200g", 39900, 1, 0},
        {"Secer", 12900, 2, 2},          {"Brasno T-400", 8900, 2, 2},
        {"Ulje 1l", 22900, 2, 4},        {"So 1kg", 4900, 2, 0},
        {"Jaja 10 kom", 24900, 2, 0},    {"Sir gauda", 119900, 1, 2},
        {"Pivo 0.5l", 11900, 1, 4},      {"Cokolada 100g", 17900, 1, 0},
        {"Keks 300g", 14900, 1, 0},      {"Pirinac", 21900, 1, 2},
        {"Testenina 500g", 13900, 1, 0}, {"Banane", 18900, 2, 2},
        {"Jabuke", 12900, 2, 2},         {"Krompir", 8900, 2, 2},
    };
    std::vector<Article> articles;
    articles.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        Article article;
        if (i < std::size(kAssortment)) {
            const Stock& stock = kAssortment[i];
            article.name = stock.name;
            article.price = stock.price;
            article.taxRate = stock.taxRate;
            article.unit = stock.unit;
        } else {
            char name[32];
            // Numbered by position in the whole list: after the 20 assortment entries, i = 20
            // gives "Proizvod 00021". The numbers do not repeat, so each name can be added to the
            // database.
            std::snprintf(name, sizeof name, "Proizvod %05zu", i + 1);
            article.name = name;
            // Spreads prices from 100 to 99999 and repeats them the same on each run: i = 20 gives
            // 100 + 740 = 840, or 8.40. Tax rates alternate between 1 and 2.
            article.price = static_cast<std::int32_t>(100 + (i * 37) % 99900);
            article.taxRate = 1 + static_cast<std::int32_t>(i % 2);
            article.unit = 0;
        }
        articles.push_back(std::move(article));
    }
    return articles;
}

} // namespace dravlin::sim
