// What every command shares: the echo of accepted replies, the layout of refusals, unknown codes,
// wrong parameter counts and the commands an open receipt blocks.
#include "SimTestSupport.h"
#include "StatusCodes.h"

using namespace simtest;
namespace status = dravlin::status;

namespace {

// Checks the rules that commands have in common by handing whole requests to the model and looking
// at the shape or status of the reply. Within a test the requests go to one register in table
// order, so a case can depend on the state an earlier one left. Some replies also go through
// classifyReply, which ties the model's answers to the way the tester reads them.
class Protocol : public ModelTest {};

TEST_F(Protocol, AcceptedRepliesEchoTheCodeAsTheTesterChecksIt) {
    struct Case {
        std::string request;
        std::string echo;
    };
    // Codes starting with "$" or "%" come back with a capital letter, those with "#" or "*"
    // unchanged. "*u" has to follow "*t", since a subtotal needs an open receipt.
    const Case cases[] = {
        {request("$c"), "$C"},
        {request("$v"), "$V"},
        {request("%a"), "%A"},
        {request("#w"), "#w"},
        {request("#e"), "#e"},
        {request("#q", {U("2")}), "#q"},
        {request("*t", {L("1"), L("Pera")}), "*t"},
        {request("*u"), "*u"},
    };
    for (const auto& c : cases) {
        const std::string reply = model.handle(c.request);
        EXPECT_EQ(reply.substr(0, 2), c.echo) << c.request;
        EXPECT_EQ(dravlin::classifyReply(c.request.substr(0, 2), reply),
                  dravlin::ReplyKind::Accepted)
            << c.request;
    }
}

TEST_F(Protocol, RefusalsCarryTheFirstCodeCharacterAndTheStatus) {
    // The sale line is well formed, but no receipt is open, so it is refused.
    const std::string reply = send("*l", {L("Hleb"), T("100"), T("1000"), U("1"), U("0")});
    // After "#Z" come the first character of the refused code, a line feed, the status number and
    // the closing separator.
    EXPECT_EQ(reply, std::string("#Z*\n58\x1F"));
    EXPECT_EQ(dravlin::classifyReply("*l", reply), dravlin::ReplyKind::ErrorReply);
}

TEST_F(Protocol, UnknownCommandsAreRefused) {
    struct Case {
        std::string request;
        int status;
    };
    // A letter known under another prefix gives kNotAllowed. "&c" still gives kNotAvailable
    // although "c" is a known letter, because the prefix itself is unknown.
    const Case cases[] = {
        {"#b", status::kNotAvailable}, // no such letter at all
        {"$m", status::kNotAvailable}, //
        {"&c", status::kNotAvailable}, // no such prefix
        {"$z", status::kNotAllowed},   // "#z" exists
        {"*c", status::kNotAllowed},   // "$c" and "#c" exist
        {"%o", status::kNotAllowed},   // "$o" exists
        {"#", status::kNotAvailable},  // too short to be a command
        {"", status::kNotAvailable},   //
    };
    for (const auto& c : cases) {
        EXPECT_EQ(statusOf(model.handle(c.request)), c.status) << c.request;
    }
}

TEST_F(Protocol, MissingOrExtraFieldsAreAWrongParameterCount) {
    // The count is checked before the state: "*e" and "*t" are short of fields here, and "*e" gets
    // kParameterCount although no receipt is open. Text after the last separator, as in the "#q"
    // case, also makes the count wrong.
    const std::string cases[] = {
        request("$c", {U("1")}),
        request("#c", {U("24"), U("3"), U("15"), U("10")}),
        request("#c", {U("24"), U("3"), U("15"), U("10"), T("5")}),
        request("#t"),
        request("#t", {U("1"), U("1")}),
        request("#h", {L("a"), L("b")}),
        request("#z", {U("24")}),
        request("#o", {U("1"), U("24"), U("1"), U("1")}),
        request("#w", {U("1")}),
        request("#q", {U("0")}) + "text",
        request("#l", {L("text")}),
        request("*t", {L("1")}),
        request("*e", {T("100"), T("0")}),
        request("#r", {L("Sok"), T("100"), U("1")}),
        request("$o", {L("Sok")}),
        request("#n", {U("0")}),
        request("#g", {U("13"), U("45")}),
        request("$q", {U("1"), U("128")}),
        request("#y", {U("1")}),
        request("#d"),
        request("#u"),
        request("#k", dateTimeFields(24, 3, 15, 10, 30)),
    };
    for (const auto& r : cases) {
        EXPECT_EQ(statusOf(model.handle(r)), status::kParameterCount) << r;
    }
}

TEST_F(Protocol, AnOpenReceiptBlocksEverythingButItselfReadsAndTheDisplay) {
    ASSERT_EQ(statusOfSend("*t", {L("1"), L("Pera")}), 0);
    // These requests have the right number of fields, so the open receipt is the reason for each
    // refusal.
    const std::string blocked[] = {
        request("#c", dateTimeFields(24, 3, 15, 10, 30)),
        request("#z", nowFields()),
        request("#w"),
        request("%a"),
        request("#r", {L("Sok"), T("100"), U("1"), U("0")}),
        request("#l", {U("0"), L("x")}),
        request("#y", {U("1"), U("1")}),
    };
    for (const auto& r : blocked) {
        EXPECT_EQ(statusOf(model.handle(r)), status::kReceiptOpen) << r;
    }
    // None of these closes the receipt, so each one meets the same open state.
    const std::string allowed[] = {
        request("$c"),
        request("$t"),
        request("#q", {U("0"), L("Dobar dan")}),
        request("*u"),
    };
    for (const auto& r : allowed) {
        EXPECT_EQ(statusOf(model.handle(r)), 0) << r;
    }
    // A second opening is refused, which also shows that the first receipt outlasted everything
    // above.
    EXPECT_EQ(statusOfSend("*t", {L("1"), L("Pera")}), status::kReceiptOpen);
}

} // namespace
