// The command catalogue's reply layouts checked against the emulator's own replies: the emulator
// writes every reply from its independent copy of the layouts, so a field the protocol view would
// name or end differently shows here.
#include "CommandCatalog.h"
#include "ProtocolDecoder.h"
#include "SimTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace simtest;

namespace {

struct ReplyCase {
    const char* what;
    std::string code;
    ParamList params;
    std::size_t fields;
};

class CatalogueFromTheRegisterSide : public ModelTest {};

TEST_F(CatalogueFromTheRegisterSide, EveryReplyWithDataDecodesWithItsFieldsAndTerminators) {
    // An article to read, and an open receipt for the subtotal to answer for.
    send("#r", {L("Kafa"), T("25000"), U("1"), U("0")});
    send("*t", {L("1"), L("Pera")});
    send("*l", {L("Hleb"), T("4550"), T("2000"), U("3"), U("1")});
    const ReplyCase cases[] = {
        {"readClock", "$c", {}, 5},
        {"readTaxRates", "$v", {}, 9},
        {"readHeader", "$h", {}, 10},
        {"readAdvertLines", "$i", {}, 14},
        {"readTotalizers", "$t", {}, 13},
        {"readArticle", "$o", {L(""), U("4")}, 6},
        {"readLogoEnabled", "$y", {U("1")}, 1},
        {"readAdvertEnabled", "$y", {U("2")}, 1},
        {"memoryAreaSize", "$q", {U("1")}, 1},
        {"readMemoryArea", "$q", {U("1"), U("128"), T("0")}, 3},
        {"subtotal", "*u", {}, 1},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string requestPayload = request(c.code, c.params);
        const dravlin::DecodedReply reply =
            dravlin::decodeReply(requestPayload, send(c.code, c.params));
        ASSERT_EQ(reply.verdict, dravlin::ReplyVerdict::Accepted);
        EXPECT_EQ(dravlin::decodeRequest(requestPayload).name, c.what);
        EXPECT_EQ(reply.fields.size(), c.fields);
        const dravlin::CommandEntry* entry = dravlin::findCommand(c.code);
        ASSERT_NE(entry, nullptr);
        const auto& layout = !entry->otherReply.empty() && std::string(entry->name) != c.what
                                 ? entry->otherReply
                                 : entry->reply;
        for (std::size_t f = 0; f < reply.fields.size(); ++f) {
            ASSERT_LT(f, layout.size());
            EXPECT_EQ(reply.fields[f].name, layout[f].name);
            EXPECT_EQ(reply.fields[f].terminator, layout[f].terminator) << layout[f].name;
        }
    }
}

} // namespace
