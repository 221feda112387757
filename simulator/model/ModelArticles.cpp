// The article (PLU) memory.
#include "RegisterModel.h"
#include "RequestFields.h"
#include "StatusCodes.h"
#include "Text.h"

#include <algorithm>
#include <limits>

namespace dravlin::sim {

namespace {

// Numbers beyond 32 bits are sent as the nearest limit, so a very large sales figure reads as
// 2,147,483,647 instead of wrapping to a negative one.
std::string wireNumber(std::int64_t value) {
    return numberText(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

// name LF price TAB rate US unit US sold quantity TAB sold amount TAB
std::string articleFields(const Article& article) {
    std::string data = article.name;
    data += ctl::LF;
    data += numberText(article.price);
    data += ctl::TAB;
    data += numberText(article.taxRate);
    data += ctl::US;
    data += numberText(article.unit);
    data += ctl::US;
    // The sales figures grow with use and therefore go through the clamp; the price, rate and unit
    // were range-checked by writeArticle.
    data += wireNumber(article.soldQuantity);
    data += ctl::TAB;
    data += wireNumber(article.soldAmount);
    data += ctl::TAB;
    return data;
}

} // namespace

std::string RegisterModel::deleteAllArticles(const std::string& params) {
    if (!params.empty()) {
        return refuse(status::kParameterCount);
    }
    // One article with sales blocks the whole deletion, so nothing is removed in part.
    if (articles_.anySales()) {
        return refuse(status::kArticleHasSales);
    }
    articles_.clear();
    return accept();
}

std::string RegisterModel::deleteArticle(const std::string& params) {
    const auto fields = splitFields(params, "L");
    if (!fields) {
        return refuse(status::kParameterCount);
    }
    const Article* article = articles_.find((*fields)[0]);
    if (article == nullptr) {
        return refuse(status::kUnknownArticle);
    }
    // Either figure alone is enough to refuse, as removing the article would lose it.
    if (article->soldQuantity != 0 || article->soldAmount != 0) {
        return refuse(status::kArticleHasSales);
    }
    articles_.remove((*fields)[0]);
    return accept();
}

// Adds new articles and does not overwrite: an existing name is refused, so changing a price takes
// deleteArticle first, which in turn needs the sales figures at zero. The fields arrive in the
// order name, price, rate, unit, the order articleFields sends them in.
std::string RegisterModel::writeArticle(const std::string& params) {
    const auto fields = splitFields(params, "LTUU");
    if (!fields) {
        return refuse(status::kParameterCount);
    }
    const std::string& name = (*fields)[0];
    if (!isValidArticleName(name)) {
        return refuse(status::kBadArticleName);
    }
    if (articles_.find(name) != nullptr) {
        return refuse(status::kNameNotUnique);
    }
    const auto price = parseNumber((*fields)[1]);
    // A price that is no number and one outside 1..kMaxPrice get the same status.
    if (!price || *price <= 0 || *price > kMaxPrice) {
        return refuse(status::kBadPrice);
    }
    const auto rate = parseNumber((*fields)[2]);
    const auto unit = parseNumber((*fields)[3]);
    // The unit is judged before the rate, so a request with both wrong reports the unit.
    if (!unit || *unit < 0 || *unit > 7) {
        return refuse(status::kBadUnit);
    }
    if (!rate || *rate < 1 || *rate > kTaxRateCount) {
        return refuse(status::kBadTaxRate);
    }
    // Asked last, so a full database is reported just for an article that is otherwise acceptable.
    if (articles_.full()) {
        return refuse(status::kDatabaseFull);
    }
    Article article;
    article.name = name;
    article.price = static_cast<std::int32_t>(*price);
    article.taxRate = static_cast<std::int32_t>(*rate);
    article.unit = static_cast<std::int32_t>(*unit);
    articles_.add(std::move(article));
    return accept();
}

// Finds an article by name (mode 1) or steps to a neighbour (2 back, 4 forward). An empty name
// starts at the far end, so a client lists the articles by sending an empty name with mode 4 and
// then each name it got back.
std::string RegisterModel::readArticle(const std::string& params) {
    const auto fields = splitFields(params, "LU");
    if (!fields) {
        return refuse(status::kParameterCount);
    }
    const std::string& name = (*fields)[0];
    const auto mode = parseNumber((*fields)[1]);
    const Article* article = nullptr;
    // A mode that is not a number is an empty optional, equals none of these values and ends at
    // kBadParameter.
    if (mode == 1) {
        article = articles_.find(name);
    } else if (mode == 2) {
        article = name.empty() ? articles_.last() : articles_.previous(name);
    } else if (mode == 4) {
        article = name.empty() ? articles_.first() : articles_.next(name);
    } else {
        return refuse(status::kBadParameter);
    }
    // The end of a walk and an unknown name give the same answer.
    if (article == nullptr) {
        return refuse(status::kUnknownArticle);
    }
    return accept(articleFields(*article));
}

} // namespace dravlin::sim
