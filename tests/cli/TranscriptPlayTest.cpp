// The comparison of a reply with the recorded one, and what a transcript gives to play.
#include "TranscriptPlay.h"
#include "Frame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <sstream>

using namespace dravlin;
using namespace dravlin::cli;

namespace {

// Builds a recorded reply whose frame stands on one transcript line. Each pair holds a line number
// and the offset, from 0, at which that line's bytes begin in the frame, so {line, 0} puts the
// whole frame on that line.
RecordedReply recorded(const std::string& payload, int line = 8) {
    return {wrapFrame(payload), {{line, 0}}};
}

struct CompareCase {
    const char* what;
    std::string request;
    std::string expected; // payloads
    std::string received;
    std::vector<IgnoredField> ignored;
    // Counted from 1 over the whole frame, not over the payload. The frame opens with 1B 50, so
    // payload character i, counted from 0, is byte i + 3: the 6 in "$C26" has i = 3 and is byte 6.
    std::size_t byte; // 0: no difference
    std::string wanted;
    std::string got;
};

TEST(TranscriptPlayTest, RepliesDifferOnlyWhereTheirBytesDoUnlessComparedByForm) {
    // Literals are split after \x1F where a digit follows, because a hex escape takes in every
    // hexadecimal digit after it: "\x1F12" would be a single escape. An ignored number may change
    // its value and its length, as 8900 to 99000 does, but must still be a number. An ignored text
    // may change too, but the LF that ends it must stay.
    const std::vector<CompareCase> cases = {
        {"same bytes", "$y1\x1F", "$Y0\x1F", "$Y0\x1F", {}, 0, "", ""},
        {"a clock of another day, by form", "$c",
         "$C26\x1F"
         "12\x1F"
         "16\x1F"
         "3\x1F"
         "37\x1F",
         "$C31\x1F"
         "7\x1F"
         "8\x1F"
         "19\x1F"
         "45\x1F",
         defaultIgnoredFields(), 0, "", ""},
        {"the clock compared by value when nothing is ignored",
         "$c",
         "$C26\x1F"
         "12\x1F",
         "$C27\x1F"
         "12\x1F",
         {},
         6,
         "0x36 '6'",
         "0x37 '7'"},
        {"a clock field that is no number differs", "$c", "$C26\x1F", "$Cxx\x1F",
         defaultIgnoredFields(), 5, "0x32 '2'", "0x78 'x'"},
        {"a price, after the name and its LF",
         "$oJabuke\n4\x1F",
         "$OKrompir\n8900\t2\x1F",
         "$OKrompir\n9900\t2\x1F",
         {},
         13,
         "0x38 '8'",
         "0x39 '9'"},
        {"a price ignored by --ignore",
         "$oJabuke\n4\x1F",
         "$OKrompir\n8900\t2\x1F",
         "$OKrompir\n99000\t2\x1F",
         {{"$o", "price"}},
         0,
         "",
         ""},
        {"every field of a code ignored",
         "$oJabuke\n4\x1F",
         "$OKrompir\n8900\t2\x1F",
         "$OKrompir\n9900\t3\x1F",
         {{"$o", "*"}},
         0,
         "",
         ""},
        {"the name, a text field, under CODE:*",
         "$oJabuke\n4\x1F",
         "$OKrompir\n8900\t2\x1F",
         "$OPasulj\n8900\t2\x1F",
         {{"$o", "*"}},
         0,
         "",
         ""},
        {"the name ignored by its own name",
         "$oJabuke\n4\x1F",
         "$OKrompir\n8900\t2\x1F",
         "$OPasulj\n8900\t2\x1F",
         {{"$o", "name"}},
         0,
         "",
         ""},
        {"the name still counts when only the price is ignored",
         "$oJabuke\n4\x1F",
         "$OKrompir\n8900\t2\x1F",
         "$OPasulj\n8900\t2\x1F",
         {{"$o", "price"}},
         5,
         "0x4B 'K'",
         "0x50 'P'"},
        {"an ignored text field keeps its terminator",
         "$oJabuke\n4\x1F",
         "$OKrompir\n8900\t2\x1F",
         "$OKrompir8900\t2\x1F",
         {{"$o", "*"}},
         12,
         "0x0A",
         "0x38 '8'"},
        {"an ignored field of another code still counts",
         "$oJabuke\n4\x1F",
         "$OKrompir\n8900\t",
         "$OKrompir\n9900\t",
         {{"$c", "*"}},
         13,
         "0x38 '8'",
         "0x39 '9'"},
        {"a refusal where the register did it",
         "*x",
         "*x",
         "#Z*\n58\x1F",
         {},
         3,
         "0x2A '*'",
         "0x23 '#'"},
        {"another status", "*x", "#Z*\n58\x1F", "#Z*\n57\x1F", {}, 8, "0x38 '8'", "0x37 '7'"},
        {"a reply cut short",
         "$v",
         "$V2000\t1000\t",
         "$V2000\t",
         {},
         10,
         "0x31 '1'",
         "the end of the frame"},
    };
    for (const CompareCase& row : cases) {
        SCOPED_TRACE(row.what);
        // The code of the request decides which ignored entries apply: a changed price passes with
        // {"$o", "price"} but still counts with {"$c", "*"}.
        const std::optional<ReplyDifference> found =
            compareReply(row.request, recorded(row.expected), wrapFrame(row.received), row.ignored);
        if (row.byte == 0) {
            // The message is evaluated only when the check fails, which is when found holds a
            // value, so found->byte is not read from an empty optional.
            EXPECT_FALSE(found.has_value()) << found->byte;
            continue;
        }
        // An ASSERT, because the checks below read through found. It leaves the whole test, so the
        // rows after a missing difference are not run.
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->byte, row.byte);
        // 8 is the line that recorded() uses when the caller gives none.
        EXPECT_EQ(found->line, 8);
        EXPECT_EQ(found->expected, row.wanted);
        EXPECT_EQ(found->received, row.got);
    }
}

// A reply read in two runs: a difference in the second run is on the second run's line.
TEST(TranscriptPlayTest, ADifferenceIsOnTheLineThatHoldsItsByte) {
    std::istringstream text("# Dravlin line transcript, version 1\n"
                            "1 > 1B 50 24 63 42 38 1B 5C\n"
                            "2 < 1B 50 24 43 32 36 1F\n"
                            "3 < 31 32 1F 39 38 1B 5C\n");
    const PlayScript script = playScriptOf(readTranscript(text));
    ASSERT_EQ(script.error, "");
    // The two runs after the request are joined into one reply, so they make one step. The size
    // must hold before steps[0] is read.
    ASSERT_EQ(script.steps.size(), 1u);
    EXPECT_EQ(script.steps[0].payload, "$c");
    EXPECT_EQ(script.steps[0].line, 2);
    ASSERT_TRUE(script.steps[0].reply.has_value());
    const std::optional<ReplyDifference> found = compareReply("$c", *script.steps[0].reply,
                                                              wrapFrame("$C26\x1F"
                                                                        "13\x1F"),
                                                              {});
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->byte, 9u);
    EXPECT_EQ(found->line, 4);
}

TEST(TranscriptPlayTest, OnlyRequestFramesArePlayedAndEachKeepsItsReply) {
    std::istringstream text("1 > 05\n"
                            "2 < 41\n"
                            "3 > 1B 50 2A 78 41 44 1B 5C\n"
                            "4 > 05\n"
                            "5 < C1\n"
                            "6 < 1B 50 23 5A 2A 0A 35 38 1F 42 34 1B 5C\n"
                            "7 > 1B 50 24 63 42 38 1B 5C\n");
    const PlayScript script = playScriptOf(readTranscript(text));
    ASSERT_EQ(script.error, "");
    ASSERT_EQ(script.steps.size(), 2u);
    EXPECT_EQ(script.steps[0].payload, "*x");
    ASSERT_TRUE(script.steps[0].reply.has_value());
    EXPECT_EQ(script.steps[0].reply->frame, wrapFrame("#Z*\n58\x1F"));
    EXPECT_EQ(script.steps[0].reply->lines, (std::vector<std::pair<int, std::size_t>>{{6, 0}}));
    EXPECT_EQ(script.steps[1].payload, "$c");
    // The transcript ends right after this request. Its step is kept with an empty reply instead
    // of being dropped.
    EXPECT_FALSE(script.steps[1].reply.has_value());
}

TEST(TranscriptPlayTest, ATranscriptWithoutRequestsCannotBePlayed) {
    std::istringstream text("1 > 05\n2 < 41\n");
    // A lone byte each way gives no step, and that is reported as an error, so a caller does not
    // take an empty script for one that played well.
    EXPECT_EQ(playScriptOf(readTranscript(text)).error, "the transcript holds no request");
}

// A field named by mistake would silently compare everything; the user is told instead.
TEST(TranscriptPlayTest, AnIgnoredFieldMustNameWhatAReplyHolds) {
    struct Case {
        IgnoredField field;
        std::string problem; // empty: accepted
    };
    // A star stands for the fields of a known code and does not excuse an unknown one: zz:* is
    // refused just as zz:top is. When only the field is wrong, the message lists the fields the
    // reply does have, so the user can correct the name.
    const std::vector<Case> cases = {
        {{"$o", "*"}, ""},
        {{"$o", "name"}, ""},
        {{"$c", "hour"}, ""},
        {{"$v", "rate9"}, ""},
        {{"zz", "top"}, "--ignore zz:top: no command has the code zz"},
        {{"zz", "*"}, "--ignore zz:*: no command has the code zz"},
        {{"$o", "top"},
         "--ignore $o:top: the reply to $o has no field top (its fields: name, price, taxRate, "
         "unit, extra1, extra2)"},
        {{"$o", "mode"},
         "--ignore $o:mode: the reply to $o has no field mode (its fields: name, "
         "price, taxRate, unit, extra1, extra2)"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.field.code + ":" + row.field.field);
        EXPECT_EQ(ignoredFieldProblem(row.field), row.problem);
    }
}

TEST(TranscriptPlayTest, AnIgnoredFieldIsCodeColonField) {
    const std::optional<IgnoredField> price = parseIgnoredField("$o:price");
    ASSERT_TRUE(price.has_value());
    EXPECT_EQ(price->code, "$o");
    EXPECT_EQ(price->field, "price");
    // The colon and a non-empty part on both sides of it are required.
    for (const char* bad : {"", "$o", "$o:", ":price"}) {
        EXPECT_FALSE(parseIgnoredField(bad).has_value()) << bad;
    }
}

} // namespace

namespace {

// Writes each byte as a space and two hexadecimal digits, so the result can follow "3 >" directly
// and reads as a transcript entry.
std::string hexOf(const std::string& bytes) {
    std::string text;
    // Room for the space, two digits and the closing NUL.
    char pair[4];
    for (const char c : bytes) {
        // Without the step through unsigned char, a negative char would widen to FFFFFFxx, and the
        // four-byte buffer would keep only its first digits.
        std::snprintf(pair, sizeof pair, " %02X",
                      static_cast<unsigned>(static_cast<unsigned char>(c)));
        text += pair;
    }
    return text;
}

} // namespace

// A crafted transcript: its request frames, checksum and all, hold what no raw request may
// carry. Refused whole, at the request's line, so nothing of it is sent.
TEST(TranscriptPlayTest, ARequestNoRawRequestMayBeRefusesTheTranscriptAtItsLine) {
    // The second value is the byte that the message must name; when it is empty, only the start of
    // the message is checked. The row with a NUL gives its length, since a string built from the
    // literal alone would end after "$c".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\x11\x11#k5\x1F"
         "10\x1F"
         "18\x1F"
         "9\x1F"
         "5\x1F"
         "100200300\n",
         "0x11"},
        {"#\x13u123\n", "0x13"},
        {std::string("$c\0#k", 5), "0x00"},
        // The emulator's terminal would read these as its own commands.
        {"#l1\x1F\x1B[2J\x1B]0;x\x07\n", ""},
        {"#l1\x1F\x1B\\\n", ""},
    };
    for (const auto& [payload, byte] : cases) {
        SCOPED_TRACE(testing::PrintToString(payload));
        std::istringstream text("1 > 1B 50 24 63 42 38 1B 5C\n"
                                "2 < 1B 50 24 43 31 1F 44 38 1B 5C\n"
                                "3 >" +
                                hexOf(wrapFrame(payload)) + "\n");
        const PlayScript script = playScriptOf(readTranscript(text));
        EXPECT_TRUE(script.steps.empty());
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(script.error.rfind("line 3: ", 0), 0u) << script.error;
        if (!byte.empty()) {
            EXPECT_EQ(script.error, "line 3: the request holds " + byte +
                                        ", which no request may carry (it could end or restart "
                                        "a frame)");
        }
    }
}

// Read as the register reads the code: XON and XOFF vanish on the way, wherever they stand.
TEST(TranscriptPlayTest, AnIrreversibleRequestIsKnownByTheCodeTheRegisterReads) {
    // With 0x11 and 0x13 dropped, the first two characters must match a code exactly:
    // "#\x13\x11u1\n" becomes "#u1\n" and gives "#u". "#K" fails on its case, " #k" because a
    // space is not dropped, and "#" because it is too short.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"#k5\x1F"
         "100200300\n",
         "#k"},
        {"\x11\x11#k5\x1F", "#k"},
        {"#\x13\x11u1\n", "#u"},
        {"\x13#z5\x1F", "#z"},
        {"#v5\x1F", "#v"},
        {"#K", std::nullopt},
        {"$k", std::nullopt},
        {"$c", std::nullopt},
        {"#", std::nullopt},
        {"", std::nullopt},
        {" #k", std::nullopt},
    };
    for (const auto& [payload, code] : cases) {
        EXPECT_EQ(irreversibleCode(payload), code) << testing::PrintToString(payload);
    }
}
