#include "CommandCatalog.h"

#include <algorithm>
#include <deque>

namespace dravlin {

namespace {

using F = FieldFormat;

const char* logoOrAdvert(const std::vector<std::string>& fields, const char* logo,
                         const char* advert) {
    return !fields.empty() && fields[0] == "2" ? advert : logo;
}

const char* readSwitchName(const std::vector<std::string>& fields) {
    return logoOrAdvert(fields, "readLogoEnabled", "readAdvertEnabled");
}

const char* writeSwitchName(const std::vector<std::string>& fields) {
    return logoOrAdvert(fields, "setLogoEnabled", "setAdvertEnabled");
}

// One field asks for the size, three for a chunk.
const char* memoryName(const std::vector<std::string>& fields) {
    return fields.size() > 1 ? "readMemoryArea" : "memoryAreaSize";
}

std::vector<FieldLayout> dateTime() {
    return {{"year", F::Number},
            {"month", F::Number},
            {"day", F::Number},
            {"hour", F::Number},
            {"minute", F::Number}};
}

std::vector<FieldLayout> joined(std::vector<FieldLayout> first,
                                const std::vector<FieldLayout>& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

std::vector<FieldLayout> numbered(const char* prefix, int count, F format) {
    // The names must outlive the table, which lives as long as the program.
    static std::deque<std::string> names;
    std::vector<FieldLayout> fields;
    for (int i = 1; i <= count; ++i) {
        names.push_back(std::string(prefix) + std::to_string(i));
        fields.push_back({names.back().c_str(), format});
    }
    return fields;
}

std::vector<FieldLayout> linesWithFlags(int count) {
    return joined(numbered("line", count, F::Text), numbered("double", count, F::Number));
}

std::vector<CommandEntry> makeCatalog() {
    const std::vector<FieldLayout> article = {
        {"name", F::Text}, {"price", F::Amount2}, {"taxRate", F::Number}, {"unit", F::Number}};
    return {
        {"*t", "openReceipt", {{"registerNumber", F::Text}, {"cashier", F::Text}}, {}},
        {"*l",
         "sellLine",
         {{"name", F::Text},
          {"price", F::Amount2},
          {"quantity", F::Amount3},
          {"taxRate", F::Number},
          {"unit", F::Number}},
         {}},
        {"*s",
         "voidLine",
         {{"name", F::Text}, {"price", F::Amount2}, {"quantity", F::Amount3}},
         {}},
        {"*u", "subtotal", {}, {{"subtotal", F::Amount2}}},
        {"*e",
         "payReceipt",
         {{"cash", F::Amount2}, {"check", F::Amount2}, {"card", F::Amount2}},
         {}},
        {"*x", "cancelReceipt", {}, {}},

        {"%a", "deleteAllArticles", {}, {}},
        {"#d", "deleteArticle", {{"name", F::Text}}, {}},
        {"#r", "writeArticle", article, {}},
        {"$o",
         "readArticle",
         {{"name", F::Text}, {"mode", F::Number}},
         joined(article, {{"extra1", F::Number}, {"extra2", F::Number}})},

        {"$c", "readClock", {}, dateTime()},
        {"#c", "writeClock", dateTime(), {}},
        {"#t", "shiftClockHour", {{"direction", F::Number}}, {}},
        {"$v", "readTaxRates", {}, numbered("rate", 9, F::Amount2)},
        {"#v", "writeTaxRates", joined(dateTime(), numbered("rate", 9, F::Amount2)), {}},
        {"$h", "readHeader", {}, linesWithFlags(5)},
        {"#h", "writeHeader", linesWithFlags(5), {}},
        {"$i", "readAdvertLines", {}, linesWithFlags(7)},
        {"#i", "writeAdvertLines", linesWithFlags(7), {}},
        {"#u", "writeFiscalMemoryId", {{"identifier", F::Text}}, {}},
        {"#k", "fiscalize", joined(dateTime(), {{"taxNumber", F::Text}}), {}},

        {"#z", "printDailyReport", dateTime(), {}},
        {"#o",
         "printPeriodicReport",
         {{"fiscal", F::Number},
          {"firstYear", F::Number},
          {"firstMonth", F::Number},
          {"firstDay", F::Number},
          {"lastYear", F::Number},
          {"lastMonth", F::Number},
          {"lastDay", F::Number}},
         {}},
        {"#w", "printInterimReport", {}, {}},
        {"$t", "readTotalizers", {}, numbered("total", 13, F::Amount2)},
        {"#q", "showOnDisplay", {{"line", F::Number}, {"text", F::Text}}, {}},
        {"#l", "printInfoLine", {{"number", F::Number}, {"text", F::Text}}, {}},
        {"#e", "endInfoPrint", {}, {}},

        {"#n", "sendLogoRow", {{"row", F::Number}, {"bits", F::Text}}, {}},
        {"#g", "closeLogo", {{"rows", F::Number}, {"width", F::Number}, {"spare", F::Number}}, {}},
        {"$y",
         "readLogoEnabled",
         {{"option", F::Number}},
         {{"enabled", F::Number}},
         readSwitchName},
        {"#y",
         "setLogoEnabled",
         {{"option", F::Number}, {"enabled", F::Number}},
         {},
         writeSwitchName},
        {"$q",
         "memoryAreaSize",
         {{"area", F::Number}, {"chunk", F::Number}, {"offset", F::Number}},
         {{"size", F::Number}},
         memoryName,
         {{"area", F::Number}, {"offset", F::Number}, {"bytes", F::HexBytes}}},
    };
}

} // namespace

const std::vector<CommandEntry>& allCommands() {
    static const std::vector<CommandEntry> catalog = makeCatalog();
    return catalog;
}

const CommandEntry* findCommand(std::string_view code) {
    const auto& catalog = allCommands();
    const auto found =
        std::find_if(catalog.begin(), catalog.end(),
                     [code](const CommandEntry& entry) { return entry.code == code; });
    return found == catalog.end() ? nullptr : &*found;
}

} // namespace dravlin
