#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

namespace dravlin::sim {

// One programmed article (PLU) with its sales since the last daily report.
struct Article {
    std::string name;
    std::int32_t price = 0; // hundredths
    std::int32_t taxRate = 1;
    std::int32_t unit = 0;
    std::int64_t soldQuantity = 0; // thousandths
    std::int64_t soldAmount = 0;   // hundredths
};

// The register's article memory: articles stay in the order they were programmed in, are found by
// name in constant time, and stepping to the next or previous article is constant time too, so a
// walk over all of them stays linear however many there are.
class ArticleDatabase {
public:
    static constexpr std::size_t kDefaultCapacity = 20000;

    explicit ArticleDatabase(std::size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

    std::size_t size() const { return list_.size(); }
    std::size_t capacity() const { return capacity_; }
    bool full() const { return list_.size() >= capacity_; }
    bool empty() const { return list_.empty(); }

    const Article* find(const std::string& name) const;
    Article* find(const std::string& name);
    // Appends at the end; false when the name exists or the memory is full.
    bool add(Article article);
    bool remove(const std::string& name);
    void clear();

    const Article* first() const;
    const Article* last() const;
    // The neighbours of a named article; null at either end or for an unknown name.
    const Article* next(const std::string& name) const;
    const Article* previous(const std::string& name) const;

    bool anySales() const;
    void clearSales();

    auto begin() const { return list_.begin(); }
    auto end() const { return list_.end(); }

private:
    std::size_t capacity_;
    std::list<Article> list_;
    std::unordered_map<std::string, std::list<Article>::iterator> index_;
};

constexpr std::size_t kMaxArticleName = 32;

// 1 to 32 bytes, none of them a control byte (the line's terminators among them).
bool isValidArticleName(const std::string& name);

// count plausible articles: a small grocery assortment first, numbered products after it.
std::vector<Article> generateArticles(std::size_t count);

} // namespace dravlin::sim
