// The command catalogue checked against what the engine really sends: every command method goes
// through a scripted register, and its frames on the line are decoded as the protocol view decodes
// them. A layout that disagrees with the engine shows here, not in a user's protocol view.
#include "CommandCatalog.h"
#include "ProtocolDecoder.h"
#include "ScriptedRegister.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace dravlin;
using namespace testkit;

namespace {

// One request frame a call is expected to put on the line: the operation name the decoder must
// give it, and how many fields its payload must split into. Names can repeat, as in the two chunk
// requests of one memory read.
struct Sent {
    std::string name;
    std::size_t fields;
};

// One engine call and the frames it must cause, in sending order. The method text only labels a
// failure; what is compared is the sent list, which also holds frames the engine adds by itself,
// such as the receipt opening before a first sale.
struct MethodCase {
    const char* method;
    std::function<void(EcrSession&)> call;
    std::vector<Sent> sent;
};

// A fixed moment, so the frames are the same on each run. Sent whole it makes five fields:
// writeClock expects exactly those 5, and fiscalize expects 6, the five plus the tax number.
ClockRecord aDay() {
    ClockRecord clock;
    clock.year = 26;
    clock.month = 12;
    clock.day = 16;
    clock.hour = 9;
    clock.minute = 5;
    return clock;
}

// Fills the four values a written article carries: name, price, tax rate and unit, hence the 4
// fields expected of writeArticle.
ArticleRecord anArticle() {
    ArticleRecord article;
    article.name = "Sok";
    article.price = 9900;
    article.taxRate = 2;
    article.unit = 1;
    return article;
}

// The table both tests walk, built once on the first call and shared by reference. A command code
// that is in the catalogue but sent by no case here makes both tests fail, so a new catalogue
// entry needs a case that sends it.
const std::vector<MethodCase>& methodCases() {
    static const std::vector<MethodCase> cases = {
        // ReceiptCommands
        {"openReceipt", [](EcrSession& s) { s.openReceipt("1", "Pera"); }, {{"openReceipt", 2}}},
        {"sellLine",
         [](EcrSession& s) { s.sellLine("Hleb", 4550, 2000, 3, 1); },
         {{"openReceipt", 2}, {"sellLine", 5}}},
        {"voidLine", [](EcrSession& s) { s.voidLine("Hleb", 4550, 1000); }, {{"voidLine", 3}}},
        {"subtotal", [](EcrSession& s) { s.subtotal(); }, {{"subtotal", 0}}},
        {"payReceipt", [](EcrSession& s) { s.payReceipt(100, 200, 300); }, {{"payReceipt", 3}}},
        {"cancelReceipt", [](EcrSession& s) { s.cancelReceipt(); }, {{"cancelReceipt", 0}}},
        // ArticleCommands
        {"deleteAllArticles",
         [](EcrSession& s) { s.deleteAllArticles(); },
         {{"deleteAllArticles", 0}}},
        {"deleteArticle", [](EcrSession& s) { s.deleteArticle("Sok"); }, {{"deleteArticle", 1}}},
        {"writeArticle", [](EcrSession& s) { s.writeArticle(anArticle()); }, {{"writeArticle", 4}}},
        {"readArticle", [](EcrSession& s) { s.readArticle("Sok", 4); }, {{"readArticle", 2}}},
        // An empty answer names no article, so the first is the last and the walk ends there.
        {"readAllArticles",
         [](EcrSession& s) { s.readAllArticles(); },
         {{"readArticle", 2}, {"readArticle", 2}}},
        // DeviceCommands
        {"sendLogoRow",
         [](EcrSession& s) { s.sendLogoRow(3, std::string(90, 'F')); },
         {{"sendLogoRow", 2}}},
        {"closeLogo", [](EcrSession& s) { s.closeLogo(79); }, {{"closeLogo", 3}}},
        {"readLogoEnabled", [](EcrSession& s) { s.readLogoEnabled(); }, {{"readLogoEnabled", 1}}},
        {"readAdvertEnabled",
         [](EcrSession& s) { s.readAdvertEnabled(); },
         {{"readAdvertEnabled", 1}}},
        {"setLogoEnabled", [](EcrSession& s) { s.setLogoEnabled(true); }, {{"setLogoEnabled", 2}}},
        {"setAdvertEnabled",
         [](EcrSession& s) { s.setAdvertEnabled(false); },
         {{"setAdvertEnabled", 2}}},
        {"memoryAreaSize", [](EcrSession& s) { s.memoryAreaSize(1); }, {{"memoryAreaSize", 1}}},
        // The scripted register reports 200 bytes for area 3: two chunks.
        {"readMemoryArea",
         [](EcrSession& s) {
             // The size is taken but not checked; this case is about the three frames: the size
             // query and then two chunk requests.
             std::int32_t size = 0;
             s.readMemoryArea(3, size);
         },
         {{"memoryAreaSize", 1}, {"readMemoryArea", 3}, {"readMemoryArea", 3}}},
        // The session's general commands
        {"readClock", [](EcrSession& s) { s.readClock(); }, {{"readClock", 0}}},
        {"writeClock", [](EcrSession& s) { s.writeClock(aDay()); }, {{"writeClock", 5}}},
        {"shiftClockHour", [](EcrSession& s) { s.shiftClockHour(1); }, {{"shiftClockHour", 1}}},
        {"readTaxRates",
         [](EcrSession& s) {
             std::array<std::int32_t, 9> rates{};
             s.readTaxRates(rates);
         },
         {{"readTaxRates", 0}}},
        {"writeTaxRates",
         [](EcrSession& s) {
             // Nine rates and the five parts of the clock give the 14 fields expected.
             s.writeTaxRates({2000, 1000, 0, 0, 0, 0, 0, 0, 0}, aDay());
         },
         {{"writeTaxRates", 14}}},
        {"readHeader",
         [](EcrSession& s) {
             std::array<std::string, 5> lines;
             std::array<bool, 5> flags{};
             s.readHeader(lines, flags);
         },
         {{"readHeader", 0}}},
        {"writeHeader",
         [](EcrSession& s) {
             // Five texts followed by five flags make 10 fields. The empty texts count too, since
             // each still goes out with its terminator.
             s.writeHeader({"A", "", "C", "", "E"}, {true, false, false, false, true});
         },
         {{"writeHeader", 10}}},
        {"readAdvertLines",
         [](EcrSession& s) {
             std::array<std::string, 7> lines;
             std::array<bool, 7> flags{};
             s.readAdvertLines(lines, flags);
         },
         {{"readAdvertLines", 0}}},
        {"writeAdvertLines",
         [](EcrSession& s) {
             // Seven texts and seven flags, 14 fields, again with the empty texts counted.
             s.writeAdvertLines({"a", "", "c", "", "", "", "g"},
                                {false, true, false, false, false, false, true});
         },
         {{"writeAdvertLines", 14}}},
        {"writeFiscalMemoryId",
         [](EcrSession& s) { s.writeFiscalMemoryId("DR000123"); },
         {{"writeFiscalMemoryId", 1}}},
        {"fiscalize", [](EcrSession& s) { s.fiscalize(aDay(), "100200300"); }, {{"fiscalize", 6}}},
        {"printDailyReport",
         [](EcrSession& s) { s.printDailyReport(aDay()); },
         {{"printDailyReport", 5}}},
        {"printPeriodicReport",
         [](EcrSession& s) { s.printPeriodicReport(aDay(), aDay(), true); },
         {{"printPeriodicReport", 7}}},
        {"printInterimReport",
         [](EcrSession& s) { s.printInterimReport(); },
         {{"printInterimReport", 0}}},
        {"readTotalizers",
         [](EcrSession& s) {
             std::array<std::string, 13> totals;
             s.readTotalizers(totals);
         },
         {{"readTotalizers", 0}}},
        {"showOnDisplay",
         [](EcrSession& s) { s.showOnDisplay("Dobar dan", "Kasa 1"); },
         {{"showOnDisplay", 2}, {"showOnDisplay", 2}}},
        {"showOnDisplay (clear)",
         [](EcrSession& s) { s.showOnDisplay("", ""); },
         {{"showOnDisplay", 1}}},
        {"printInfoLine",
         [](EcrSession& s) { s.printInfoLine("Servis", 3); },
         {{"printInfoLine", 2}}},
        {"endInfoPrint", [](EcrSession& s) { s.endInfoPrint(); }, {{"endInfoPrint", 0}}},
    };
    return cases;
}

// The request frames a call put on the line, in order.
std::vector<std::string> requestFrames(const ScriptedRegister& reg) {
    std::vector<std::string> frames;
    for (const std::string& written : reg.link.writes) {
        // Drops short writes such as a one-byte ENQ poll. A request frame is longer than two bytes
        // even before its payload, as it has an opening, a checksum and a closing. This relies on
        // the engine handing each frame to the link in a single write.
        if (written.size() > 2) {
            frames.push_back(written);
        }
    }
    return frames;
}

TEST(CatalogueFromTheSendingSide, EveryRequestDecodesWithItsNameFieldsAndTerminators) {
    std::set<std::string> codesSent;
    for (const MethodCase& c : methodCases()) {
        SCOPED_TRACE(c.method);
        // A fresh register and session for each case, so no receipt left open by an earlier case
        // changes the frames. The sellLine case needs this to see its implicit opening.
        ScriptedRegister reg;
        // Only the size query for area 3 gets data back, the 200 bytes that the two expected
        // chunks rest on. Other requests, the size query for area 1 included, are accepted with no
        // data.
        reg.answer = [](const std::string& request) {
            return request == "$q3\x1F" ? accepted(request, "200\x1F") : accepted(request);
        };
        c.call(reg.session);
        const std::vector<std::string> frames = requestFrames(reg);
        // The count must hold before the loop, which uses the frame's index to read the sent list.
        // A failed ASSERT leaves the whole test, so later cases and the closing comparison do not
        // run either.
        ASSERT_EQ(frames.size(), c.sent.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const DecodedFrame frame = decodeFrame(frames[i]);
            ASSERT_EQ(frame.state, FrameState::Complete) << frames[i];
            const DecodedRequest request = decodeRequest(frame.payload);
            EXPECT_EQ(request.name, c.sent[i].name) << frame.payload;
            EXPECT_EQ(request.fields.size(), c.sent[i].fields) << frame.payload;
            // The lookup gives a null pointer for a code the catalogue lacks, so the check has to
            // come before the entry is used.
            const CommandEntry* entry = findCommand(request.code);
            ASSERT_NE(entry, nullptr) << frame.payload;
            codesSent.insert(entry->code);
            for (std::size_t f = 0; f < request.fields.size(); ++f) {
                const DecodedField& field = request.fields[f];
                // Beyond its layout a field has no name; every field sent carries a terminator.
                ASSERT_LT(f, entry->request.size()) << frame.payload;
                EXPECT_EQ(field.terminator, entry->request[f].terminator)
                    << frame.payload << ", field " << entry->request[f].name;
                // Equality with the layout is not enough: if the decoder found no terminator and
                // the layout listed none, both would be 0 and would agree.
                EXPECT_NE(field.terminator, 0) << frame.payload << ", field " << f;
            }
        }
    }
    // The catalogue lists no code the engine never sends.
    std::set<std::string> catalogued;
    for (const CommandEntry& entry : allCommands()) {
        catalogued.insert(entry.code);
    }
    // Sets, because several cases share a code: *t is sent by both openReceipt and sellLine. A
    // sent code missing from the catalogue has already stopped the test above, so what this adds
    // is a catalogued code that no case sends.
    EXPECT_EQ(codesSent, catalogued);
}

// A code that serves two operations names both in the catalogue, and no name the engine never
// sends: the protocol view's command filter lists them.
TEST(CatalogueFromTheSendingSide, ACodeListsTheNamesOfEveryOperationItServes) {
    // Collects, for each code, the distinct names the decoder gave its requests. The expected
    // names in the case table are not used here.
    std::map<std::string, std::set<std::string>> namesSent;
    for (const MethodCase& c : methodCases()) {
        ScriptedRegister reg;
        // The same size answer as in the first test, so that the memory read goes on to its chunk
        // requests and their name is collected as well.
        reg.answer = [](const std::string& request) {
            return request == "$q3\x1F" ? accepted(request, "200\x1F") : accepted(request);
        };
        c.call(reg.session);
        for (const std::string& frame : requestFrames(reg)) {
            const DecodedRequest request = decodeRequest(decodeFrame(frame).payload);
            // The name comes from the payload alone. Where two operations share a code and a field
            // count, as the two $y reads do with one field each, only the field's value can tell
            // them apart.
            namesSent[request.code].insert(request.name);
        }
    }
    for (const CommandEntry& entry : allCommands()) {
        SCOPED_TRACE(entry.code);
        std::set<std::string> listed{entry.name};
        // The second name is optional and null for a code with one operation; building a string
        // from a null pointer is undefined, hence the test.
        if (entry.otherName) {
            listed.insert(entry.otherName);
        }
        // Indexing the map adds an empty set for a code that was never sent. The listed set holds
        // at least one name, so such a code fails here instead of being passed over.
        EXPECT_EQ(listed, namesSent[entry.code]);
    }
    // Spelled out for one shared code, because the loop only compares two sides: it would also
    // pass if the catalogue listed one name for $y and the decoder gave that same name to both
    // reads.
    EXPECT_EQ(namesSent["$y"], (std::set<std::string>{"readAdvertEnabled", "readLogoEnabled"}));
}

} // namespace
