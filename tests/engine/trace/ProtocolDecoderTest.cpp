/*
 * Checks how raw payloads and whole frames are decoded into commands, fields, verdicts and frame
 * states. The main test walks a table in which each request stands beside a reply that accepts it,
 * and compares each side's fields as one joined string, so a wrong split, terminator or decimal
 * point shows up in the same comparison. The other tests look at what that string cannot show or
 * the table does not hold: field names, refused and malformed replies, damaged frames and odd
 * digits.
 */
#include "ProtocolDecoder.h"
#include "Errors.h"
#include "Frame.h"
#include "Text.h"

#include <gtest/gtest.h>

#include <set>

using namespace dravlin;

namespace {

// One mark per kind of terminator: 0x1F shows as "|", newline as "$" and tab as "~". A field cut
// at the wrong kind of terminator thus changes the string even when its value is right, and a last
// field with no terminator, such as 0A1B in the memory reply, gets no mark.
const std::string kMarks[3] = {"|", "$", "~"};

std::string shown(const std::vector<DecodedField>& fields) {
    return joinFields(fields, kMarks);
}

// One exchange as it crosses the line: the request's payload, the name and fields the view shows,
// the accepted reply's payload and its fields.
struct ExchangeCase {
    // The table's literals are split after \x1f wherever a hex digit follows, because a hex escape
    // takes in every hex digit behind it: "\x1f1" would be read as one character too large for a
    // char.
    const char* request;
    // The code alone does not settle the name: $y is readLogoEnabled when its field is 1 and
    // readAdvertEnabled when it is 2, and $q is memoryAreaSize with one field but readMemoryArea
    // with three.
    const char* name;
    const char* requestShown;
    // Replies to the $ codes, *u and %a carry the letter in upper case; the others repeat the code
    // unchanged.
    const char* reply;
    const char* replyShown;
};

// One case per code the engine sends, with the reply layout the engine reads.
const ExchangeCase kExchanges[] = {
    {"*t1\nPera\n", "openReceipt", "1$ Pera$", "*t", ""},
    {"*lHleb\n4550\t2000\t3\x1f"
     "1\x1f",
     "sellLine", "Hleb$ 45.50~ 2.000~ 3| 1|", "*l", ""},
    {"*sHleb\n5\t-1500\t", "voidLine", "Hleb$ 0.05~ -1.500~", "*s", ""},
    {"*u", "subtotal", "", "*U31405\x1f", "314.05|"},
    {"*e31405\t0\t0\t", "payReceipt", "314.05~ 0.00~ 0.00~", "*e", ""},
    {"*x", "cancelReceipt", "", "*x", ""},
    {"%a", "deleteAllArticles", "", "%A", ""},
    {"#dHleb\n", "deleteArticle", "Hleb$", "#d", ""},
    {"#rHleb\n4550\t3\x1f"
     "1\x1f",
     "writeArticle", "Hleb$ 45.50~ 3| 1|", "#r", ""},
    {"$oHleb\n0\x1f", "readArticle", "Hleb$ 0|",
     "$OHleb\n4550\t3\x1f"
     "1\x1f"
     "0\t0\t",
     "Hleb$ 45.50~ 3| 1| 0~ 0~"},
    {"$c", "readClock", "",
     "$C26\x1f"
     "12\x1f"
     "16\x1f"
     "9\x1f"
     "5\x1f",
     "26| 12| 16| 9| 5|"},
    {"#c26\x1f"
     "12\x1f"
     "16\x1f"
     "9\x1f"
     "5\x1f",
     "writeClock", "26| 12| 16| 9| 5|", "#c", ""},
    {"#t1\x1f", "shiftClockHour", "1|", "#t", ""},
    {"$v", "readTaxRates", "", "$V2000\t1000\t0\t", "20.00~ 10.00~ 0.00~"},
    {"#v26\x1f"
     "12\x1f"
     "16\x1f"
     "9\x1f"
     "5\x1f"
     "2000\t",
     "writeTaxRates", "26| 12| 16| 9| 5| 20.00~", "#v", ""},
    {"$h", "readHeader", "",
     "$HRadnja\n\n\n\n\n1\x1f"
     "0\x1f",
     "Radnja$ $ $ $ $ 1| 0|"},
    {"#hRadnja\n", "writeHeader", "Radnja$", "#h", ""},
    {"$i", "readAdvertLines", "", "$IHvala\n", "Hvala$"},
    {"#iHvala\n", "writeAdvertLines", "Hvala$", "#i", ""},
    {"#uAB123\n", "writeFiscalMemoryId", "AB123$", "#u", ""},
    {"#k26\x1f"
     "12\x1f"
     "16\x1f"
     "9\x1f"
     "5\x1f"
     "100200300\n",
     "fiscalize", "26| 12| 16| 9| 5| 100200300$", "#k", ""},
    {"#z26\x1f"
     "12\x1f"
     "16\x1f"
     "9\x1f"
     "5\x1f",
     "printDailyReport", "26| 12| 16| 9| 5|", "#z", ""},
    {"#o1\x1f"
     "26\x1f"
     "1\x1f"
     "1\x1f"
     "26\x1f"
     "12\x1f"
     "31\x1f",
     "printPeriodicReport", "1| 26| 1| 1| 26| 12| 31|", "#o", ""},
    {"#w", "printInterimReport", "", "#w", ""},
    {"$t", "readTotalizers", "", "$T100\t250\t", "1.00~ 2.50~"},
    {"#q0\x1f"
     "Dobar dan\n",
     "showOnDisplay", "0| Dobar dan$", "#q", ""},
    {"#l3\x1fProba\n", "printInfoLine", "3| Proba$", "#l", ""},
    {"#e", "endInfoPrint", "", "#e", ""},
    {"#n0\x1f"
     "00FF\n",
     "sendLogoRow", "0| 00FF$", "#n", ""},
    {"#g79\x1f"
     "45\x1f"
     "0\x1f",
     "closeLogo", "79| 45| 0|", "#g", ""},
    {"$y1\x1f", "readLogoEnabled", "1|", "$Y1\x1f", "1|"},
    {"$y2\x1f", "readAdvertEnabled", "2|", "$Y0\x1f", "0|"},
    {"#y2\x1f"
     "1\x1f",
     "setAdvertEnabled", "2| 1|", "#y", ""},
    {"$q3\x1f", "memoryAreaSize", "3|", "$Q256\x1f", "256|"},
    {"$q3\x1f"
     "128\x1f"
     "0\t",
     "readMemoryArea", "3| 128| 0~",
     "$Q3\x1f"
     "0\t0A1B",
     "3| 0~ 0A1B"},
};

TEST(ProtocolDecoderTest, NamesEveryCodeTheEngineSendsAndReadsItsReplyLayout) {
    std::set<std::string> codes;
    for (const auto& c : kExchanges) {
        SCOPED_TRACE(c.request);
        const DecodedRequest request = decodeRequest(c.request);
        EXPECT_EQ(request.name, c.name);
        EXPECT_EQ(shown(request.fields), c.requestShown);
        // The whole request is passed, not just its code, since the reply layout can depend on its
        // fields: $q is answered by one field or by three.
        const DecodedReply reply = decodeReply(c.request, c.reply);
        EXPECT_EQ(reply.verdict, ReplyVerdict::Accepted);
        EXPECT_EQ(reply.status, 0);
        EXPECT_EQ(shown(reply.fields), c.replyShown);
        // Rows that share $y or $q fall together here, so the check below works by code: it does
        // not notice when a second name under a code already present has no row.
        codes.insert(request.code);
    }
    // The table covers the whole catalogue, so a code added there gets a case here.
    for (const auto& entry : allCommands()) {
        EXPECT_TRUE(codes.count(entry.code)) << entry.code;
    }
}

TEST(ProtocolDecoderTest, FieldsCarryTheirLayoutNames) {
    const DecodedRequest sale = decodeRequest("*lHleb\n4550\t2000\t3\x1f"
                                              "1\x1f");
    // An assertion rather than an expectation, because the lines below index into the vector.
    ASSERT_EQ(sale.fields.size(), 5u);
    EXPECT_EQ(sale.fields[1].name, "price");
    // The value stays as the digits sent; the 45.50 of the table is made only for display.
    EXPECT_EQ(sale.fields[1].value, "4550");
    EXPECT_EQ(sale.fields[1].terminator, ctl::TAB);
    EXPECT_EQ(sale.fields[2].name, "quantity");
    // The table's totalizer reply has two amounts, this one thirteen, and both must decode. Names
    // count from 1, so index 12 is total13.
    const DecodedReply totals = decodeReply("$t", "$T1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t");
    ASSERT_EQ(totals.fields.size(), 13u);
    EXPECT_EQ(totals.fields[12].name, "total13");
}

TEST(ProtocolDecoderTest, RefusalsErrorsAndStrangersComeOutWithoutCrashing) {
    // A refusal is "#Z", the letter of the refused code and a newline, then the status ended by
    // 0x1F: here *l is refused with 34.
    const DecodedReply refused = decodeReply("*lHleb\n", "#Zl\n34\x1f");
    EXPECT_EQ(refused.verdict, ReplyVerdict::Refused);
    EXPECT_EQ(refused.status, 34);
    EXPECT_EQ(refused.statusText, statusText(34));

    struct Broken {
        const char* request;
        const char* reply;
    };
    // Echoing another command, a one-byte payload, nothing, "#Z" for another letter, "#Z" with
    // no status.
    for (const Broken& b : {Broken{"*l", "*s"}, Broken{"*l", "*"}, Broken{"*l", ""},
                            Broken{"*l", "#Zq\n3\x1f"}, Broken{"*l", "#Zl\n"}}) {
        SCOPED_TRACE(b.reply);
        EXPECT_EQ(decodeReply(b.request, b.reply).verdict, ReplyVerdict::Broken);
    }

    // With no layout to go by, the first two bytes still become the code and the rest is split at
    // its terminators, while the name stays empty.
    const DecodedRequest unknown = decodeRequest("!!abc\x1f");
    EXPECT_EQ(unknown.code, "!!");
    EXPECT_EQ(unknown.name, "");
    EXPECT_EQ(shown(unknown.fields), "abc|");
    EXPECT_EQ(decodeRequest("*").code, "*");
    EXPECT_TRUE(decodeRequest("").fields.empty());
}

TEST(ProtocolDecoderTest, FramesWholeBadAndCut) {
    const std::string frame = wrapFrame("*u");
    EXPECT_EQ(decodeFrame(frame).state, FrameState::Complete);
    EXPECT_EQ(decodeFrame(frame).payload, "*u");

    std::string spoilt = frame;
    // The third byte from the end belongs to the checksum, so flipping a bit there leaves the
    // payload readable, and it is still handed out beside the bad state.
    spoilt[spoilt.size() - 3] ^= 1;
    EXPECT_EQ(decodeFrame(spoilt).state, FrameState::ChecksumBad);
    EXPECT_EQ(decodeFrame(spoilt).payload, "*u");

    // ESC P is enough to count as a frame begun, and without a backslash it is Cut; a lone ESC,
    // other bytes or nothing at all are NotAFrame.
    struct Cut {
        std::string bytes;
        FrameState state;
    };
    // A frame ends at its first backslash, too short or not: the engine fails it on its digits.
    for (const Cut& c :
         {Cut{frame.substr(0, 5), FrameState::Cut}, Cut{"\x1bP", FrameState::Cut},
          Cut{"\x1bP\x1b\\", FrameState::ChecksumBad}, Cut{"\x1b", FrameState::NotAFrame},
          Cut{"", FrameState::NotAFrame}, Cut{"AB", FrameState::NotAFrame}}) {
        EXPECT_EQ(decodeFrame(c.bytes).state, c.state) << c.bytes;
    }
}

TEST(ProtocolDecoderTest, AmountsReadAsTheRegisterReadsThem) {
    struct Amount {
        const char* digits;
        FieldFormat format;
        const char* readable;
    };
    // Short digits are padded, so 5 with two decimals gives 0.05. Text that is not a whole number,
    // such as 12a or a lone minus, comes back unchanged.
    for (const Amount& a :
         {Amount{"4550", FieldFormat::Amount2, "45.50"}, Amount{"5", FieldFormat::Amount2, "0.05"},
          Amount{"-1500", FieldFormat::Amount3, "-1.500"},
          Amount{"0", FieldFormat::Amount3, "0.000"}, Amount{"12a", FieldFormat::Amount2, "12a"},
          Amount{"", FieldFormat::Amount2, ""}, Amount{"-", FieldFormat::Amount2, "-"},
          Amount{"4550", FieldFormat::Number, "4550"}}) {
        EXPECT_EQ(readableValue(DecodedField{"", a.digits, 0, a.format}), a.readable) << a.digits;
    }
}

} // namespace
