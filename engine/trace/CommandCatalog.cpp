/*
 * Holds the table that gives a two-byte command code its operation name and the layouts of its
 * request and reply. allCommands builds it through makeCatalog on the first call and returns the
 * same vector from then on; findCommand searches it. Small helpers build the longer or shared
 * layouts. Where a code serves two operations, its row also carries a function that picks the name
 * from the request's field values, so a request must be split before its name is known.
 */
#include "CommandCatalog.h"

#include "Text.h"

#include <algorithm>
#include <deque>

namespace dravlin {

namespace {

using F = FieldFormat;

// Compares the text, not a number: only "2" gives the advert name. "1", "02" and a request without
// fields all give the logo name.
const char* logoOrAdvert(const std::vector<std::string>& fields, const char* logo,
                         const char* advert) {
    return !fields.empty() && fields[0] == "2" ? advert : logo;
}

// The operations of the codes that serve two: the catalogue lists both names of each.
constexpr const char* kReadLogo = "readLogoEnabled";
constexpr const char* kReadAdvert = "readAdvertEnabled";
constexpr const char* kSetLogo = "setLogoEnabled";
constexpr const char* kSetAdvert = "setAdvertEnabled";
constexpr const char* kAreaSize = "memoryAreaSize";
constexpr const char* kAreaChunk = "readMemoryArea";

const char* readSwitchName(const std::vector<std::string>& fields) {
    return logoOrAdvert(fields, kReadLogo, kReadAdvert);
}

const char* writeSwitchName(const std::vector<std::string>& fields) {
    return logoOrAdvert(fields, kSetLogo, kSetAdvert);
}

// One field asks for the size, three for a chunk.
const char* memoryName(const std::vector<std::string>& fields) {
    // A request without fields also counts as asking for the size, and two fields already count as
    // a chunk.
    return fields.size() > 1 ? kAreaChunk : kAreaSize;
}

constexpr char U = ctl::US;
constexpr char L = ctl::LF;
constexpr char T = ctl::TAB;

// Shared by the clock, tax rate, fiscalize and daily report rows, so a change here alters the
// layout of all of them.
std::vector<FieldLayout> dateTime() {
    return {{"year", F::Number, U},
            {"month", F::Number, U},
            {"day", F::Number, U},
            {"hour", F::Number, U},
            {"minute", F::Number, U}};
}

std::vector<FieldLayout> joined(std::vector<FieldLayout> first,
                                const std::vector<FieldLayout>& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

std::vector<FieldLayout> numbered(const char* prefix, int count, F format, char terminator) {
    // The names must outlive the table, which lives as long as the program.
    static std::deque<std::string> names;
    std::vector<FieldLayout> fields;
    for (int i = 1; i <= count; ++i) {
        // FieldLayout keeps a bare pointer, so the string must not move. Appending to a deque
        // leaves its existing elements in place, while a growing vector would relocate them and
        // could leave earlier names dangling. With "rate" and 9 this makes rate1 to rate9.
        names.push_back(std::string(prefix) + std::to_string(i));
        fields.push_back({names.back().c_str(), format, terminator});
    }
    return fields;
}

// The flags come after all the texts, not beside them: a count of 5 gives line1 to line5, then
// double1 to double5, ten fields in all.
std::vector<FieldLayout> linesWithFlags(int count) {
    return joined(numbered("line", count, F::Text, L), numbered("double", count, F::Number, U));
}

std::vector<CommandEntry> makeCatalog() {
    const std::vector<FieldLayout> article = {{"name", F::Text, L},
                                              {"price", F::Amount2, T},
                                              {"taxRate", F::Number, U},
                                              {"unit", F::Number, U}};
    // Values fill CommandEntry in member order: code, name, request, reply, nameFor, otherReply,
    // otherName. Rows that stop after the reply leave the last three at their defaults, so nameFor
    // is null. Keep codes unique, because findCommand returns the first match.
    return {
        {"*t", "openReceipt", {{"registerNumber", F::Text, L}, {"cashier", F::Text, L}}, {}},
        {"*l",
         "sellLine",
         {{"name", F::Text, L},
          {"price", F::Amount2, T},
          {"quantity", F::Amount3, T},
          {"taxRate", F::Number, U},
          {"unit", F::Number, U}},
         {}},
        {"*s",
         "voidLine",
         {{"name", F::Text, L}, {"price", F::Amount2, T}, {"quantity", F::Amount3, T}},
         {}},
        {"*u", "subtotal", {}, {{"subtotal", F::Amount2, 0}}},
        {"*e",
         "payReceipt",
         {{"cash", F::Amount2, T}, {"check", F::Amount2, T}, {"card", F::Amount2, T}},
         {}},
        {"*x", "cancelReceipt", {}, {}},

        {"%a", "deleteAllArticles", {}, {}},
        {"#d", "deleteArticle", {{"name", F::Text, L}}, {}},
        {"#r", "writeArticle", article, {}},
        {"$o",
         "readArticle",
         {{"name", F::Text, L}, {"mode", F::Number, U}},
         joined(article, {{"extra1", F::Number, T}, {"extra2", F::Number, T}})},

        {"$c", "readClock", {}, dateTime()},
        {"#c", "writeClock", dateTime(), {}},
        {"#t", "shiftClockHour", {{"direction", F::Number, U}}, {}},
        {"$v", "readTaxRates", {}, numbered("rate", 9, F::Amount2, T)},
        {"#v", "writeTaxRates", joined(dateTime(), numbered("rate", 9, F::Amount2, T)), {}},
        {"$h", "readHeader", {}, linesWithFlags(5)},
        {"#h", "writeHeader", linesWithFlags(5), {}},
        {"$i", "readAdvertLines", {}, linesWithFlags(7)},
        {"#i", "writeAdvertLines", linesWithFlags(7), {}},
        {"#u", "writeFiscalMemoryId", {{"identifier", F::Text, L}}, {}},
        {"#k", "fiscalize", joined(dateTime(), {{"taxNumber", F::Text, L}}), {}},

        {"#z", "printDailyReport", dateTime(), {}},
        {"#o",
         "printPeriodicReport",
         {{"fiscal", F::Number, U},
          {"firstYear", F::Number, U},
          {"firstMonth", F::Number, U},
          {"firstDay", F::Number, U},
          {"lastYear", F::Number, U},
          {"lastMonth", F::Number, U},
          {"lastDay", F::Number, U}},
         {}},
        {"#w", "printInterimReport", {}, {}},
        {"$t", "readTotalizers", {}, numbered("total", 13, F::Amount2, T)},
        {"#q", "showOnDisplay", {{"line", F::Number, U}, {"text", F::Text, L}}, {}},
        {"#l", "printInfoLine", {{"number", F::Number, U}, {"text", F::Text, L}}, {}},
        {"#e", "endInfoPrint", {}, {}},

        {"#n", "sendLogoRow", {{"row", F::Number, U}, {"bits", F::Text, L}}, {}},
        {"#g",
         "closeLogo",
         {{"rows", F::Number, U}, {"width", F::Number, U}, {"spare", F::Number, U}},
         {}},
        {"$y",
         kReadLogo,
         {{"option", F::Number, U}},
         {{"enabled", F::Number, U}},
         readSwitchName,
         {},
         kReadAdvert},
        {"#y",
         kSetLogo,
         {{"option", F::Number, U}, {"enabled", F::Number, U}},
         {},
         writeSwitchName,
         {},
         kSetAdvert},
        // A chunk's reply repeats its offset and gives the count of bytes that follow.
        {"$q",
         kAreaSize,
         {{"area", F::Number, U}, {"chunk", F::Number, U}, {"offset", F::Number, T}},
         {{"size", F::Number, U}},
         memoryName,
         {{"offset", F::Number, U}, {"count", F::Number, T}, {"bytes", F::HexBytes, 0}},
         kAreaChunk},
    };
}

} // namespace

const std::vector<CommandEntry>& allCommands() {
    // Initialised once, even when threads call together, and never changed, so references and
    // entry pointers hold until the program ends. The deque in numbered is complete before this
    // vector is, so it is destroyed later and the names outlast the table.
    static const std::vector<CommandEntry> catalog = makeCatalog();
    return catalog;
}

const CommandEntry* findCommand(std::string_view code) {
    const auto& catalog = allCommands();
    // Compares by content and full length, so "$" or "$yy" finds nothing, and case counts.
    const auto found =
        std::find_if(catalog.begin(), catalog.end(),
                     [code](const CommandEntry& entry) { return entry.code == code; });
    return found == catalog.end() ? nullptr : &*found;
}

} // namespace dravlin
