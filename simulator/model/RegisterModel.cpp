/*
 * Splits a request payload into a two-character code and parameters, runs the handler the table
 * gives for that code and returns its reply. The code is kept in code_ before the handler runs,
 * because accept and refuse build their replies from it. Handlers that take time leave it in
 * busyMs_, which is cleared at the start of each request. A dispatched command that is not a read
 * raises version_, and memoryArea compares that number with the one stored beside each built area
 * to decide whether to build it again.
 */
#include "RegisterModel.h"

#include "Printouts.h"
#include "Replies.h"
#include "StatusCodes.h"

#include <string_view>

namespace dravlin::sim {

// The clock and the article database are set up from settings_, not from the parameter, which has
// been moved from by then. This relies on settings_ being declared before them in the class.
RegisterModel::RegisterModel(RegisterSettings settings)
    : settings_(std::move(settings)), clock_(settings_.hostTime),
      articles_(settings_.articleCapacity) {}

// The prefix matters beyond the lookup: a handler listed under "$" may run during a receipt and
// does not raise version_, so it must not change state that the memory areas show.
const std::vector<RegisterModel::Command>& RegisterModel::commands() {
    static const std::vector<Command> table = {
        {"$c", &RegisterModel::readClock},
        {"#c", &RegisterModel::writeClock},
        {"#t", &RegisterModel::shiftClockHour},
        {"$v", &RegisterModel::readTaxRates},
        {"#v", &RegisterModel::writeTaxRates},
        {"$h", &RegisterModel::readHeader},
        {"#h", &RegisterModel::writeHeader},
        {"$i", &RegisterModel::readAdvertLines},
        {"#i", &RegisterModel::writeAdvertLines},
        {"#u", &RegisterModel::writeFiscalMemoryId},
        {"#k", &RegisterModel::fiscalize},
        {"#z", &RegisterModel::printDailyReport},
        {"#o", &RegisterModel::printPeriodicReport},
        {"#w", &RegisterModel::printInterimReport},
        {"$t", &RegisterModel::readTotalizers},
        {"#q", &RegisterModel::showOnDisplay},
        {"#l", &RegisterModel::printInfoLine},
        {"#e", &RegisterModel::endInfoPrint},
        {"*t", &RegisterModel::openReceiptCommand},
        {"*l", &RegisterModel::sellLine},
        {"*s", &RegisterModel::voidLine},
        {"*u", &RegisterModel::subtotal},
        {"*e", &RegisterModel::payReceipt},
        {"*x", &RegisterModel::cancelReceipt},
        {"%a", &RegisterModel::deleteAllArticles},
        {"#d", &RegisterModel::deleteArticle},
        {"#r", &RegisterModel::writeArticle},
        {"$o", &RegisterModel::readArticle},
        {"$y", &RegisterModel::readPrintOption},
        {"#y", &RegisterModel::writePrintOption},
        {"#n", &RegisterModel::sendLogoRow},
        {"#g", &RegisterModel::closeLogo},
        {"$q", &RegisterModel::readMemory},
    };
    return table;
}

Answer RegisterModel::answer(const std::string& request) {
    busyMs_ = 0;
    if (request.size() < 2) {
        // Pads the code to two characters, since refuse reads its first one: "$" becomes "$$".
        code_ = request.empty() ? std::string("##") : request + request;
        return {refuse(status::kNotAvailable)};
    }
    code_ = request.substr(0, 2);
    const Command* command = nullptr;
    bool letterKnown = false;
    // Runs through the whole table, because a letter counts as known under whichever prefix it
    // appears. "$z" is not allowed, since "#z" exists; "$b" is not available, since no command
    // uses that letter.
    for (const auto& candidate : commands()) {
        if (code_ == candidate.code) {
            command = &candidate;
        }
        letterKnown = letterKnown || candidate.code[1] == code_[1];
    }
    // Only the four prefixes make a command; anything else is not one at all.
    letterKnown = letterKnown && std::string_view("#$%*").find(code_[0]) != std::string_view::npos;
    if (command == nullptr) {
        return {refuse(letterKnown ? status::kNotAllowed : status::kNotAvailable)};
    }
    const bool isRead = code_[0] == '$';
    // A receipt in progress blocks everything but itself, reads and the customer display.
    if (receipt_ && !isRead && code_[0] != '*' && code_ != "#q") {
        return {refuse(status::kReceiptOpen)};
    }
    // Any other document ends an info print that was left open.
    if (!isRead && code_ != "#l" && code_ != "#e" && code_ != "#q") {
        endInfoPrintIfOpen();
    }
    std::string reply = (this->*command->handler)(request.substr(2));
    // Raised even when the handler refused; that costs at most one needless rebuild of an area.
    if (!isRead) {
        changed();
    }
    return {std::move(reply), busyMs_};
}

std::string RegisterModel::accept(const std::string& data) const {
    return acceptedReply(code_, data);
}

// An error reply carries only the prefix of the code, while an accepted one is built from the
// whole code.
std::string RegisterModel::refuse(int status) const {
    return errorReply(code_[0], status);
}

// With no report stored yet, no date is too early. The last record's own minute does not count as
// before it.
bool RegisterModel::dateBeforeLastReport(const DateTime& time) const {
    const DailyRecord* last = fiscal_.lastRecord();
    if (last == nullptr) {
        return false;
    }
    DateTime minute = time;
    minute.second = 0;
    return toCivilSeconds(minute) < toCivilSeconds(last->time);
}

void RegisterModel::endInfoPrintIfOpen() {
    if (infoOpen_) {
        sim::printInfoEnd(roll_);
        infoOpen_ = false;
    }
}

void RegisterModel::preloadArticles(std::size_t count) {
    for (auto& article : generateArticles(count)) {
        // Stops quietly at capacity: asking for 500 articles with room for 200 adds at most 200.
        if (articles_.full()) {
            break;
        }
        articles_.add(std::move(article));
    }
    changed();
}

// The result refers to the cached copy, so it must not be held across a command: the next rebuild
// of that area replaces the bytes.
const Bytes& RegisterModel::memoryArea(int area) const {
    static const Bytes kNone;
    if (area < 0 || area >= kMemoryAreaCount) {
        return kNone;
    }
    auto& cached = areas_[static_cast<std::size_t>(area)];
    if (cached && cached->first == version_) {
        return cached->second;
    }
    Bytes bytes;
    switch (area) {
    case kConfigurationArea:
        // Takes the clock's offset rather than the current time, which would make a cached copy
        // outdated without any command.
        bytes = configurationArea(
            setup_, fiscal_, {clock_.offsetSeconds(), receiptCounter_, {display_[0], display_[1]}});
        break;
    case kArticleArea:
        bytes = articleArea(articles_);
        break;
    case kFiscalArea:
        bytes = fiscalArea(fiscal_);
        break;
    default:
        bytes = logoArea(logo_);
        break;
    }
    cached.emplace(version_, std::move(bytes));
    return cached->second;
}

} // namespace dravlin::sim
