// The sales receipt: open, sell, void, subtotal, pay, cancel.
#include "Printouts.h"
#include "RegisterModel.h"
#include "RequestFields.h"
#include "StatusCodes.h"
#include "Text.h"

namespace dravlin::sim {

std::string RegisterModel::openReceiptCommand(const std::string& params) {
    const auto fields = splitFields(params, "LL");
    if (!fields) {
        return refuse(status::kParameterCount);
    }
    // Only one receipt can be open at a time; it has to be paid or cancelled before the next one
    // starts.
    if (receipt_) {
        return refuse(status::kReceiptOpen);
    }
    // The counter goes up only after the checks, so a refused request uses up no number. The first
    // receipt gets 1, and a cancelled receipt keeps its number.
    receipt_.emplace((*fields)[0], (*fields)[1], ++receiptCounter_, clock_.now());
    sim::printReceiptHead(roll_, setup_, logo_, fiscal_, *receipt_);
    return accept();
}

// Checks run from the request's form to its values, and the first failure decides the status sent
// back. Nothing is stored or printed until all of them have passed.
std::string RegisterModel::sellLine(const std::string& params) {
    const auto fields = splitFields(params, "LTTUU");
    if (!fields) {
        return refuse(status::kParameterCount);
    }
    if (!receipt_) {
        return refuse(status::kNoTransaction);
    }
    // Reads the four numbers that follow the name. Price is in hundredths and quantity in
    // thousandths, so 12.50 is 1250 and 1.5 is 1500.
    const auto numbers = parseNumbers(*fields, 1, 4);
    if (!numbers) {
        return refuse(status::kBadParameter);
    }
    const std::string& name = (*fields)[0];
    const std::int64_t price = (*numbers)[0];
    const std::int64_t quantity = (*numbers)[1];
    const std::int64_t rate = (*numbers)[2];
    const std::int64_t unit = (*numbers)[3];
    if (!isValidArticleName(name)) {
        return refuse(status::kBadArticleName);
    }
    if (quantity <= 0) {
        return refuse(status::kQuantityTooSmall);
    }
    if (quantity > kMaxQuantity) {
        return refuse(status::kQuantityFormat);
    }
    // Tax rates count from 1 and units from 0. A name that is not in the article database passes
    // the next check unseen and needs only these ranges.
    if (rate < 1 || rate > kTaxRateCount || unit < 0 || unit > 7) {
        return refuse(status::kWrongArticleData);
    }
    // A programmed article sells at any price, but only with its own rate and unit.
    if (const Article* article = articles_.find(name);
        article != nullptr && (article->taxRate != rate || article->unit != unit)) {
        return refuse(status::kWrongArticleData);
    }
    if (price <= 0 || price > kMaxPrice) {
        return refuse(status::kAmountOutOfRange);
    }
    // The casts below lose nothing, because price, rate and unit have already been held to small
    // ranges.
    ReceiptLine line;
    line.name = name;
    line.price = static_cast<std::int32_t>(price);
    line.quantity = quantity;
    line.taxRate = static_cast<std::int32_t>(rate);
    line.unit = static_cast<std::int32_t>(unit);
    line.amount = lineAmount(price, quantity);
    // The receipt has the last word and can still refuse the line. Printing comes after it, so the
    // roll shows no sale that the receipt did not take.
    if (const int refused = receipt_->sell(line); refused != status::kOk) {
        return refuse(refused);
    }
    sim::printSaleLine(roll_, line);
    return accept();
}

std::string RegisterModel::voidLine(const std::string& params) {
    const auto fields = splitFields(params, "LTT");
    if (!fields) {
        return refuse(status::kParameterCount);
    }
    if (!receipt_) {
        return refuse(status::kNoTransaction);
    }
    const auto numbers = parseNumbers(*fields, 1, 2);
    if (!numbers) {
        return refuse(status::kBadParameter);
    }
    const std::int64_t price = (*numbers)[0];
    const std::int64_t quantity = (*numbers)[1];
    if (quantity <= 0) {
        return refuse(status::kQuantityTooSmall);
    }
    // sellLine accepts no such price or quantity, so no sold line could match and the answer is a
    // mismatch rather than a range error. The price limit also protects the cast to 32 bits below.
    if (price <= 0 || price > kMaxPrice || quantity > kMaxQuantity) {
        return refuse(status::kVoidMismatch);
    }
    // Passed to the receipt's voidLine along with the search values, then printed in place of the
    // request's own data.
    ReceiptLine voided;
    if (const int refused =
            receipt_->voidLine((*fields)[0], static_cast<std::int32_t>(price), quantity, voided);
        refused != status::kOk) {
        return refuse(refused);
    }
    sim::printSaleLine(roll_, voided);
    return accept();
}

std::string RegisterModel::subtotal(const std::string& params) {
    if (!params.empty()) {
        return refuse(status::kParameterCount);
    }
    if (!receipt_) {
        return refuse(status::kNoTransaction);
    }
    // Leaves the receipt open, so it can be asked for repeatedly between sales. The total goes out
    // through numberText, unlike the totalizers, which use moneyText.
    return accept(numberText(receipt_->total()));
}

// Closes the sale in a fixed order: the receipt accepts the payment, totals and article sales are
// booked, the end is printed, and only then is the receipt dropped. A refused payment returns
// before any booking and leaves the receipt open.
std::string RegisterModel::payReceipt(const std::string& params) {
    const auto fields = splitFields(params, "TTT");
    if (!fields) {
        return refuse(status::kParameterCount);
    }
    if (!receipt_) {
        return refuse(status::kNoTransaction);
    }
    const auto amounts = parseNumbers(*fields, 0, 3);
    if (!amounts) {
        return refuse(status::kBadParameter);
    }
    // Each of the three amounts is limited on its own; zero is allowed here, and whether they
    // cover the total is left to Receipt::pay.
    for (auto amount : *amounts) {
        if (amount < 0 || amount > Receipt::kMaxTotal * 10) {
            return refuse(status::kBadParameter);
        }
    }
    Payment payment;
    if (const int refused = receipt_->pay((*amounts)[0], (*amounts)[1], (*amounts)[2], payment);
        refused != status::kOk) {
        return refuse(refused);
    }
    // Turnover reaches the totalizers only here, which is why a cancelled receipt leaves no trace
    // in them.
    totals_.book(receipt_->rateTotals(), receipt_->total(), fiscal_.fiscal);
    for (const auto& line : receipt_->lines()) {
        // Lines sold under a name that is not in the database count in the totals but have no
        // article to add sales to.
        if (Article* article = articles_.find(line.name)) {
            article->soldQuantity += line.quantity;
            article->soldAmount += line.amount;
        }
    }
    sim::printReceiptEnd(roll_, setup_, fiscal_, *receipt_, payment);
    receipt_.reset();
    return accept();
}

std::string RegisterModel::cancelReceipt(const std::string& params) {
    if (!params.empty()) {
        return refuse(status::kParameterCount);
    }
    if (!receipt_) {
        return refuse(status::kNoTransaction);
    }
    // The printout reads the receipt, so it must come before the reset.
    sim::printReceiptCancelled(roll_, *receipt_);
    receipt_.reset();
    return accept();
}

// Runs outside answer(), so it has to call changed() itself; otherwise memoryArea could go on
// serving areas built before the restart.
void RegisterModel::restart() {
    ++restarts_;
    if (receipt_) {
        sim::printReceiptCancelled(roll_, *receipt_);
        receipt_.reset();
    }
    endInfoPrintIfOpen();
    changed();
}

} // namespace dravlin::sim
