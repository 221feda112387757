// The request payload of every register command, as the register receives it.
#include "RequestNotation.h"
#include "ScriptedRegister.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using dravlin::ArticleRecord;
using dravlin::ClockRecord;
using dravlin::EcrSession;
using testkit::at;
using testkit::wire;

namespace {

// Exactly the length sendLogoRow accepts; the cases with 89 and 91 characters send nothing. It
// must stay above kDeviceCases, which copies it while the file's globals are initialised from top
// to bottom.
const std::string kLogoRow(90, 'F');

// One call, or a short run of calls, on a session and the payloads it must put on the line.
struct RequestCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores, and
    // must be unique within its table.
    std::string name;
    std::function<void(EcrSession&)> action;
    // In sending order; an empty list means that nothing may be sent.
    std::vector<std::string> requests; // in <US>/<LF>/<TAB> notation
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RequestCase. Without it a failing case would be shown as a dump of the object's bytes.
void PrintTo(const RequestCase& c, std::ostream* out) {
    *out << c.name;
}

// Numbers go out as plain decimals without padding, so the clock's 9 and 5 are sent as 9<US>5<US>.
// showOnDisplay sends a single #q2 when both texts are empty; otherwise it sends both lines, #q0
// and then #q1, even if one of them is empty.
const std::vector<RequestCase> kGeneralCases = {
    {"ReadClock", [](EcrSession& s) { s.readClock(); }, {"$c"}},
    {"WriteClock",
     [](EcrSession& s) { s.writeClock(at(5, 10, 18, 9, 5)); },
     {"#c5<US>10<US>18<US>9<US>5<US>"}},
    {"ShiftClockHourForward", [](EcrSession& s) { s.shiftClockHour(1); }, {"#t1<US>"}},
    {"ShiftClockHourBack", [](EcrSession& s) { s.shiftClockHour(0); }, {"#t0<US>"}},
    {"ReadTaxRates",
     [](EcrSession& s) {
         // Only a place for the reply's nine rates; this test checks nothing but the request.
         std::array<std::int32_t, 9> rates{};
         s.readTaxRates(rates);
     },
     {"$v"}},
    {"WriteTaxRates",
     [](EcrSession& s) {
         // The clock comes second in the call but first in the payload: five parts ended by US,
         // then all nine rates ended by TAB, zeros included.
         s.writeTaxRates({1800, 800, 0, 0, 0, 0, 0, 0, 0}, at(5, 10, 18, 9, 5));
     },
     {"#v5<US>10<US>18<US>9<US>5<US>1800<TAB>800<TAB>0<TAB>0<TAB>0<TAB>0<TAB>0<TAB>0<TAB>0<TAB>"}},
    {"ReadHeader",
     [](EcrSession& s) {
         std::array<std::string, 5> lines;
         std::array<bool, 5> flags{};
         s.readHeader(lines, flags);
     },
     {"$h"}},
    {"WriteHeader",
     [](EcrSession& s) {
         // All five texts go first, each ended by LF, and then the five flags as 1 or 0, each
         // ended by US. The empty second text still sends its LF, which keeps "Beograd" in third
         // place.
         s.writeHeader({"DRAVLIN DOO", "", "Beograd", "PIB 100200300", "Hvala"},
                       {true, false, false, false, true});
     },
     {"#hDRAVLIN DOO<LF><LF>Beograd<LF>PIB 100200300<LF>Hvala<LF>1<US>0<US>0<US>0<US>1<US>"}},
    {"ReadAdvertLines",
     [](EcrSession& s) {
         std::array<std::string, 7> lines;
         std::array<bool, 7> flags{};
         s.readAdvertLines(lines, flags);
     },
     {"$i"}},
    {"WriteAdvertLines",
     [](EcrSession& s) {
         // The same layout as the header with seven lines and seven flags; the empty third text
         // shows as two LFs in a row.
         s.writeAdvertLines({"a", "b", "", "d", "e", "f", "g"},
                            {false, true, false, false, false, false, true});
     },
     {"#ia<LF>b<LF><LF>d<LF>e<LF>f<LF>g<LF>0<US>1<US>0<US>0<US>0<US>0<US>1<US>"}},
    {"WriteFiscalMemoryId",
     [](EcrSession& s) { s.writeFiscalMemoryId("DR000123"); },
     {"#uDR000123<LF>"}},
    {"Fiscalize",
     [](EcrSession& s) { s.fiscalize(at(5, 10, 18, 9, 5), "100200300"); },
     {"#k5<US>10<US>18<US>9<US>5<US>100200300<LF>"}},
    {"PrintDailyReport",
     [](EcrSession& s) { s.printDailyReport(at(5, 10, 18, 23, 59)); },
     {"#z5<US>10<US>18<US>23<US>59<US>"}},
    // Hours and minutes of the period are not sent.
    {"PrintPeriodicReportFiscal",
     [](EcrSession& s) { s.printPeriodicReport(at(5, 1, 1, 8, 30), at(5, 12, 31, 17, 45), true); },
     {"#o1<US>5<US>1<US>1<US>5<US>12<US>31<US>"}},
    {"PrintPeriodicReportNonFiscal",
     [](EcrSession& s) { s.printPeriodicReport(at(5, 1, 1, 0, 0), at(5, 12, 31, 0, 0), false); },
     {"#o0<US>5<US>1<US>1<US>5<US>12<US>31<US>"}},
    {"PrintInterimReport", [](EcrSession& s) { s.printInterimReport(); }, {"#w"}},
    {"ReadTotalizers",
     [](EcrSession& s) {
         std::array<std::string, 13> totals;
         s.readTotalizers(totals);
     },
     {"$t"}},
    {"ShowOnDisplayBothEmptyClears", [](EcrSession& s) { s.showOnDisplay("", ""); }, {"#q2<US>"}},
    {"ShowOnDisplayBothLines",
     [](EcrSession& s) { s.showOnDisplay("Dobar dan", "Kasa 1"); },
     {"#q0<US>Dobar dan<LF>", "#q1<US>Kasa 1<LF>"}},
    {"ShowOnDisplaySecondEmpty",
     [](EcrSession& s) { s.showOnDisplay("Dobar dan", ""); },
     {"#q0<US>Dobar dan<LF>", "#q1<US><LF>"}},
    {"ShowOnDisplayFirstEmpty",
     [](EcrSession& s) { s.showOnDisplay("", "Kasa 1"); },
     {"#q0<US><LF>", "#q1<US>Kasa 1<LF>"}},
    {"PrintInfoLine",
     [](EcrSession& s) { s.printInfoLine("Servis 12.10.", 3); },
     {"#l3<US>Servis 12.10.<LF>"}},
    {"EndInfoPrint", [](EcrSession& s) { s.endInfoPrint(); }, {"#e"}},
};

// These cases depend on what the session remembers between calls: the default texts for an
// opening, and whether a receipt is open. sellLine sends the opening *t by itself when no receipt
// is open, while voidLine never does.
const std::vector<RequestCase> kReceiptCases = {
    {"SellLineOpensWithTheDefaults",
     [](EcrSession& s) {
         // Setting the defaults sends nothing. The sale finds no receipt open, so one call makes
         // two payloads, the opening first.
         s.setReceiptDefaults("1", "Pera");
         s.sellLine("Hleb", 4550, 2000, 3, 1);
     },
     {"*t1<LF>Pera<LF>", "*lHleb<LF>4550<TAB>2000<TAB>3<US>1<US>"}},
    {"SellLineInAnOpenReceiptSendsNoOpening",
     [](EcrSession& s) {
         // Two sales in a row show that the receipt stays open after the first one, and not just
         // after the explicit opening.
         s.openReceipt("2", "Mika");
         s.sellLine("Mleko", 9900, 1000, 2, 4);
         s.sellLine("Hleb", 4550, 500, 3, 2);
     },
     {"*t2<LF>Mika<LF>", "*lMleko<LF>9900<TAB>1000<TAB>2<US>4<US>",
      "*lHleb<LF>4550<TAB>500<TAB>3<US>2<US>"}},
    {"OpenReceiptFillsOnlyTheEmptyText",
     [](EcrSession& s) {
         // Each text is filled in on its own: the empty first one becomes "1", while the given
         // "Mika" wins over the default "Pera".
         s.setReceiptDefaults("1", "Pera");
         s.openReceipt("", "Mika");
     },
     {"*t1<LF>Mika<LF>"}},
    {"OpenReceiptWithoutDefaultsSendsEmptyLines",
     [](EcrSession& s) { s.openReceipt("", ""); },
     {"*t<LF><LF>"}},
    {"VoidLineNeverOpens",
     [](EcrSession& s) { s.voidLine("Hleb", 4550, 1000); },
     {"*sHleb<LF>4550<TAB>1000<TAB>"}},
    {"NegativeNumbersCarryASign",
     [](EcrSession& s) { s.voidLine("Povrat", -4550, -1000); },
     {"*sPovrat<LF>-4550<TAB>-1000<TAB>"}},
    {"Subtotal", [](EcrSession& s) { s.subtotal(); }, {"*u"}},
    {"PayReceiptCashOnly",
     [](EcrSession& s) { s.payReceipt(10000, 0, 0); },
     {"*e10000<TAB>0<TAB>0<TAB>"}},
    {"PayReceiptAllThree",
     [](EcrSession& s) { s.payReceipt(100, 2000, 30000); },
     {"*e100<TAB>2000<TAB>30000<TAB>"}},
    {"CancelReceipt", [](EcrSession& s) { s.cancelReceipt(); }, {"*x"}},
    // A cancelled receipt is closed on the register: the next sale opens a new one.
    {"SellLineAfterCancelOpensAgain",
     [](EcrSession& s) {
         // The defaults outlive the cancel: the second opening carries 1 and Pera although
         // sellLine was not given them.
         s.setReceiptDefaults("1", "Pera");
         s.openReceipt("1", "Pera");
         s.cancelReceipt();
         s.sellLine("Hleb", 4550, 1000, 3, 1);
     },
     {"*t1<LF>Pera<LF>", "*x", "*t1<LF>Pera<LF>", "*lHleb<LF>4550<TAB>1000<TAB>3<US>1<US>"}},
    {"SellLineAfterPaymentOpensAgain",
     [](EcrSession& s) {
         // Payment ends the receipt as a cancel does. The four calls make five payloads: none for
         // the defaults, two for the first sale, one for the payment and two for the second sale.
         s.setReceiptDefaults("1", "Pera");
         s.sellLine("Hleb", 4550, 1000, 3, 1);
         s.payReceipt(4550, 0, 0);
         s.sellLine("Sok", 9900, 1000, 2, 4);
     },
     {"*t1<LF>Pera<LF>", "*lHleb<LF>4550<TAB>1000<TAB>3<US>1<US>", "*e4550<TAB>0<TAB>0<TAB>",
      "*t1<LF>Pera<LF>", "*lSok<LF>9900<TAB>1000<TAB>2<US>4<US>"}},
};

// One code, $o, serves every article read. The name is sent with its LF even when it is empty,
// followed by the number the caller passed.
const std::vector<RequestCase> kArticleCases = {
    {"DeleteAllArticles", [](EcrSession& s) { s.deleteAllArticles(); }, {"%a"}},
    {"DeleteArticle", [](EcrSession& s) { s.deleteArticle("Hleb beli"); }, {"#dHleb beli<LF>"}},
    {"WriteArticleSendsNoExtras",
     [](EcrSession& s) {
         // The extras are set to values other than zero so that they would show up if they were
         // sent; the payload has to end after the unit.
         ArticleRecord sok;
         sok.name = "Sok";
         sok.price = 9900;
         sok.taxRate = 2;
         sok.unit = 1;
         sok.extra1 = 5;
         sok.extra2 = 7;
         s.writeArticle(sok);
     },
     {"#rSok<LF>9900<TAB>2<US>1<US>"}},
    {"ReadFirstArticle", [](EcrSession& s) { s.readArticle("", 4); }, {"$o<LF>4<US>"}},
    {"ReadLastArticle", [](EcrSession& s) { s.readArticle("", 2); }, {"$o<LF>2<US>"}},
    {"ReadArticleAfterNamed", [](EcrSession& s) { s.readArticle("Sok", 4); }, {"$oSok<LF>4<US>"}},
};

// sendLogoRow takes rows 0 to 155 and exactly 90 characters, and outside that it sends nothing.
// The cases sit on both sides of each limit. The logo and advert switches share the letter y, with
// 1 for the logo and 2 for the advert; reading uses $y, and setting uses #y with a further 1 or 0.
// closeLogo is given one number but sends three.
const std::vector<RequestCase> kDeviceCases = {
    {"SendLogoRowFirst",
     [](EcrSession& s) { s.sendLogoRow(0, kLogoRow); },
     {"#n0<US>" + kLogoRow + "<LF>"}},
    {"SendLogoRowLast",
     [](EcrSession& s) { s.sendLogoRow(155, kLogoRow); },
     {"#n155<US>" + kLogoRow + "<LF>"}},
    {"SendLogoRowTooShortSendsNothing",
     [](EcrSession& s) { s.sendLogoRow(0, std::string(89, 'F')); },
     {}},
    {"SendLogoRowTooLongSendsNothing",
     [](EcrSession& s) { s.sendLogoRow(0, std::string(91, 'F')); },
     {}},
    {"SendLogoRowPastTheLastRowSendsNothing",
     [](EcrSession& s) { s.sendLogoRow(156, kLogoRow); },
     {}},
    {"SendLogoRowNegativeRowSendsNothing", [](EcrSession& s) { s.sendLogoRow(-1, kLogoRow); }, {}},
    {"CloseLogo", [](EcrSession& s) { s.closeLogo(79); }, {"#g79<US>45<US>0<US>"}},
    {"ReadLogoEnabled", [](EcrSession& s) { s.readLogoEnabled(); }, {"$y1<US>"}},
    {"ReadAdvertEnabled", [](EcrSession& s) { s.readAdvertEnabled(); }, {"$y2<US>"}},
    {"SetLogoEnabledOn", [](EcrSession& s) { s.setLogoEnabled(true); }, {"#y1<US>1<US>"}},
    {"SetLogoEnabledOff", [](EcrSession& s) { s.setLogoEnabled(false); }, {"#y1<US>0<US>"}},
    {"SetAdvertEnabledOn", [](EcrSession& s) { s.setAdvertEnabled(true); }, {"#y2<US>1<US>"}},
    {"SetAdvertEnabledOff", [](EcrSession& s) { s.setAdvertEnabled(false); }, {"#y2<US>0<US>"}},
    {"MemoryAreaSize", [](EcrSession& s) { s.memoryAreaSize(3); }, {"$q3<US>"}},
};

// Holds nothing itself; it only ties the tables below to the one test body.
class CommandRequest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(CommandRequest, SendsExactlyThesePayloads) {
    // A new register and session for every case, so an open receipt or default texts cannot leak
    // from one case into the next.
    ScriptedRegister reg;
    GetParam().action(reg.session);
    std::vector<std::string> expected;
    for (const std::string& request : GetParam().requests) {
        // Turns the readable <US>, <LF> and <TAB> marks of the tables into the control characters
        // they stand for.
        expected.push_back(wire(request));
    }
    // Comparing the whole lists also catches an extra, missing or reordered request, and makes an
    // empty list prove silence.
    EXPECT_EQ(reg.requests, expected);
}

// Without this GoogleTest would number the cases, and a failure or a filter would show an index
// instead of a name such as ReadClock.
std::string caseName(const ::testing::TestParamInfo<RequestCase>& info) {
    return info.param.name;
}

// The first argument is the prefix in the full test name, so it must differ between the four
// tables. A new table runs only once it has a line here.
INSTANTIATE_TEST_SUITE_P(General, CommandRequest, ::testing::ValuesIn(kGeneralCases), caseName);
INSTANTIATE_TEST_SUITE_P(Receipt, CommandRequest, ::testing::ValuesIn(kReceiptCases), caseName);
INSTANTIATE_TEST_SUITE_P(Article, CommandRequest, ::testing::ValuesIn(kArticleCases), caseName);
INSTANTIATE_TEST_SUITE_P(Device, CommandRequest, ::testing::ValuesIn(kDeviceCases), caseName);

// The payloads above reach the line framed: the clock read is the eight known bytes.
TEST(CommandFrame, ReadClockIsTheKnownEightBytes) {
    ScriptedRegister reg;
    reg.session.readClock();
    // Looks at the link's raw writes instead of the unwrapped payloads. The whole frame must go
    // out in a single write, with nothing sent before it.
    ASSERT_EQ(reg.link.writes.size(), 1u);
    // ESC P, "$c", the checksum digits B8, then ESC and a backslash.
    EXPECT_EQ(reg.link.writes[0], "\x1B\x50\x24\x63\x42\x38\x1B\x5C");
}

} // namespace
