/*
 * Pins the text layer of the register protocol with plain function calls and no link behind them.
 * A payload gets two checksum digits and an envelope on the way out, and loses both on the way in;
 * a reply is then judged against the request's code and cut into fields and numbers. Text that is
 * too short raises ECRStringError and wrong digits raise CommError, while a reply that echoes the
 * wrong letter is only classified as Broken.
 */
#include "Errors.h"
#include "Frame.h"
#include "RegisterReplies.h"
#include "Text.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace dravlin;
using namespace testkit;

// The expected digits fit an exclusive-or of all bytes, started from FF and written as two
// upper-case hex digits. For "$c": 24 ^ 63 = 47, and FF ^ 47 = B8. The empty payload leaves the
// start value, FF, and the bytes B1 and FF show that values above 7F count as unsigned.
TEST(Checksum, MatchesKnownPayloads) {
    const struct {
        std::string payload;
        std::string digits;
    } cases[] = {
        {"abc", "9F"}, {"$c", "B8"}, {"", "FF"}, {"\xB1", "4E"}, {std::string(1, '\xFF'), "00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checksum(c.payload), c.digits) << c.payload;
    }
}

TEST(WrapFrame, ReadClockRequestIsEightBytes) {
    // ESC P, the payload "$c", its digits "B8", then ESC and a backslash: four pairs of bytes.
    EXPECT_EQ(wrapFrame("$c"), "\x1B\x50\x24\x63\x42\x38\x1B\x5C");
}

TEST(WrapFrame, UnwrapGivesThePayloadBack) {
    // The last payload gives its length, 3, because its leading NUL would otherwise end the
    // literal at once.
    for (const std::string& payload :
         std::vector<std::string>{"", "$c", "#Z#\n32\x1F", std::string("\x00\xB1\xFF", 3)}) {
        EXPECT_EQ(unwrapFrame(wrapFrame(payload)), payload);
    }
}

TEST(UnwrapFrame, EmptyTextIsEmptyPayload) {
    // Nothing received is not an error here, unlike the one to three bytes of the next test.
    EXPECT_EQ(unwrapFrame(""), "");
}

TEST(UnwrapFrame, OneToThreeBytesAreAStringError) {
    for (const char* received : {"\x1B", "\x1BP", "\x1BP\\"}) {
        try {
            unwrapFrame(received);
            ADD_FAILURE() << "accepted " << received;
        } catch (const ECRStringError& e) {
            EXPECT_EQ(e.code, 1);
        }
    }
}

// 9E differs from 9F in the second digit and 8F in the first, so both digits must be compared.
TEST(UnwrapFrame, WrongOrLowerCaseDigitsAreCommError17) {
    // "abc" sums to 9F; "%" sums to DA, which is checked in lower case.
    for (const std::string& received :
         {ESC + "Pabc9E" + ESC + "\\", ESC + "Pabc8F" + ESC + "\\", ESC + "P%da" + ESC + "\\"}) {
        try {
            unwrapFrame(received);
            ADD_FAILURE() << received;
        } catch (const CommError& e) {
            EXPECT_EQ(e.code, 17);
        }
    }
}

TEST(UnwrapFrame, EnvelopeBytesAreNotChecked) {
    // The envelope is cut off by position: two bytes in front (xy) and two behind (zw), with the
    // digits 9F just before those.
    EXPECT_EQ(unwrapFrame("xyabc9Fzw"), "abc");
}

// The kind of a parameter picks its terminator, which is sent even when the text is empty, so the
// number of fields stays fixed.
TEST(BuildRequest, TerminatorsFollowEveryParameter) {
    const struct {
        ParamList params;
        std::string payload;
    } cases[] = {
        {{}, "#w"},
        {{{"5", ParamKind::UnitTerminated}}, "#w5" + US},
        {{{"", ParamKind::LineTerminated}}, "#w" + LF},
        {{{"1800", ParamKind::TabTerminated}, {"", ParamKind::UnitTerminated}},
         "#w1800" + TAB + US},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(buildRequest("#w", c.params), c.payload);
    }
}

TEST(PopField, TakesUpToTheTerminator) {
    const struct {
        std::string text;
        std::string field;
        std::string rest;
    } cases[] = {
        {"12" + US + "34", "12", "34"}, {"34", "34", ""}, {US + "34", "", "34"}, {"", "", ""},
        {"1" + US + US, "1", US},
    };
    for (const auto& c : cases) {
        // popField shortens the string it is given, so it works on a copy. It removes one
        // terminator per call: "1" US US leaves US, which still holds an empty field.
        std::string text = c.text;
        EXPECT_EQ(popField(text, '\x1F'), c.field);
        EXPECT_EQ(text, c.rest);
    }
}

TEST(CharAt, ReadingAtTheEndIsAStringError) {
    EXPECT_EQ(charAt("ab", 1), 'b');
    // Index 2 equals the length, where std::string's own operator[] would quietly give a NUL.
    EXPECT_THROW(charAt("ab", 2), ECRStringError);
    EXPECT_THROW(charAt("", 0), ECRStringError);
}

// Leading white space and one sign are taken, then digits up to the first other character. Without
// digits the result is 0, as in "- 5", where the space follows the sign. Values beyond 32 bits
// stop at the nearest limit.
TEST(ReadNumber, ReadsAsTheCLibraryWithoutOverflow) {
    const struct {
        std::string field;
        std::int32_t value;
    } cases[] = {
        {"32", 32},
        {"  -17x", -17},
        {"+8", 8},
        {"\t\n 5", 5},
        {"", 0},
        {"abc", 0},
        {"- 5", 0},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999999999999999", INT_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readNumber(c.field), c.value) << c.field;
    }
}

TEST(ClassifyReply, EchoRules) {
    // Data after the echo does not affect the verdict: "$C18" is accepted.
    const struct {
        std::string code;
        std::string reply;
        ReplyKind kind;
    } cases[] = {
        // Error replies: # Z and either character of the code.
        {"#c", "#Z#\n32\x1F", ReplyKind::ErrorReply},
        {"#c", "#Zc\n32\x1F", ReplyKind::ErrorReply},
        {"$o", "#Z$\n20\x1F", ReplyKind::ErrorReply},
        {"#c", "#Zx\n32\x1F", ReplyKind::Broken},
        // # and * replies echo the letter exactly.
        {"#c", "#c", ReplyKind::Accepted},
        {"*t", "*t", ReplyKind::Accepted},
        {"#c", "#C", ReplyKind::Broken},
        // $, % and * replies may echo it in upper case.
        {"$c", "$C18", ReplyKind::Accepted},
        {"%a", "%A", ReplyKind::Accepted},
        {"*t", "*T", ReplyKind::Accepted},
        {"$c", "$c", ReplyKind::Broken},
        {"$c", "$D", ReplyKind::Broken},
        // The prefix is not compared with the request's.
        {"#c", "*c", ReplyKind::Accepted},
        {"$c", "%C", ReplyKind::Accepted},
        // Only the four prefixes are replies.
        {"$c", "!C", ReplyKind::Broken},
        {"$c",
         "\x1B"
         "C",
         ReplyKind::Broken},
        // A letter outside a-z is compared unchanged.
        {"#1", "$1", ReplyKind::Accepted},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classifyReply(c.code, c.reply), c.kind) << c.code << " / " << c.reply;
    }
}

// One byte is too short whatever its prefix: the rules read the echo letter too.
TEST(ClassifyReply, TooShortForTheRulesIsAStringError) {
    // Two bytes are enough for "#c", but "#Z" needs a third to say which code was refused.
    for (const char* reply : {"", "#", "#Z", "!", "x"}) {
        EXPECT_THROW(classifyReply("#c", reply), ECRStringError) << reply;
    }
}
