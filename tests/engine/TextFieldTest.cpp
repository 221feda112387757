// Texts are data: a text holding a byte the request frame cannot carry is refused before anything
// reaches the line, and every other byte goes out as it is.
#include "TextField.h"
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
using dravlin::TextFieldError;
using testkit::at;
using testkit::wire;

namespace {

ArticleRecord namedArticle(const std::string& name) {
    ArticleRecord record;
    record.name = name;
    record.price = 4550;
    record.taxRate = 1;
    return record;
}

// One text a command carries: how to send it, the field the refusal names, and the requests the
// register receives when the text is sent (<T> stands for it).
struct TextCase {
    std::string name;
    std::string field;
    std::function<void(EcrSession&, const std::string&)> send;
    std::vector<std::string> requests;
};

void PrintTo(const TextCase& c, std::ostream* out) {
    *out << c.name;
}

const std::vector<TextCase> kTextCases = {
    {"OpenReceiptRegisterNumber",
     "broj kase",
     [](EcrSession& s, const std::string& t) { s.openReceipt(t, "Pera"); },
     {"*t<T><LF>Pera<LF>"}},
    {"OpenReceiptCashier",
     "kasir",
     [](EcrSession& s, const std::string& t) { s.openReceipt("1", t); },
     {"*t1<LF><T><LF>"}},
    {"DefaultCashierOfAnImplicitOpening",
     "kasir",
     [](EcrSession& s, const std::string& t) {
         s.setReceiptDefaults("1", t);
         s.sellLine("Hleb", 4550, 1000, 1, 0);
     },
     {"*t1<LF><T><LF>", "*lHleb<LF>4550<TAB>1000<TAB>1<US>0<US>"}},
    // The name is refused before the implicit opening: no receipt is opened for a line that
    // cannot be sold.
    {"SellLineOpeningAReceipt",
     "naziv artikla",
     [](EcrSession& s, const std::string& t) {
         s.setReceiptDefaults("1", "Pera");
         s.sellLine(t, 4550, 1000, 1, 0);
     },
     {"*t1<LF>Pera<LF>", "*l<T><LF>4550<TAB>1000<TAB>1<US>0<US>"}},
    {"VoidLine",
     "naziv artikla",
     [](EcrSession& s, const std::string& t) { s.voidLine(t, 4550, 1000); },
     {"*s<T><LF>4550<TAB>1000<TAB>"}},
    {"WriteArticle",
     "naziv artikla",
     [](EcrSession& s, const std::string& t) { s.writeArticle(namedArticle(t)); },
     {"#r<T><LF>4550<TAB>1<US>0<US>"}},
    {"DeleteArticle",
     "naziv artikla",
     [](EcrSession& s, const std::string& t) { s.deleteArticle(t); },
     {"#d<T><LF>"}},
    {"ReadArticle",
     "naziv artikla",
     [](EcrSession& s, const std::string& t) { s.readArticle(t, 4); },
     {"$o<T><LF>4<US>"}},
    {"LogoRow",
     "red logotipa",
     [](EcrSession& s, const std::string& t) { s.sendLogoRow(7, t); },
     {"#n7<US><T><LF>"}},
    {"HeaderLine",
     "red zaglavlja 3",
     [](EcrSession& s, const std::string& t) {
         s.writeHeader({"DRAVLIN DOO", "", t, "PIB 100200300", "Hvala"},
                       {true, false, false, false, true});
     },
     {"#hDRAVLIN DOO<LF><LF><T><LF>PIB 100200300<LF>Hvala<LF>1<US>0<US>0<US>0<US>1<US>"}},
    {"AdvertLine",
     "reklamni red 7",
     [](EcrSession& s, const std::string& t) {
         s.writeAdvertLines({"a", "b", "", "d", "e", "f", t},
                            {false, true, false, false, false, false, true});
     },
     {"#ia<LF>b<LF><LF>d<LF>e<LF>f<LF><T><LF>0<US>1<US>0<US>0<US>0<US>0<US>1<US>"}},
    {"FiscalMemoryId",
     "broj fiskalnog modula",
     [](EcrSession& s, const std::string& t) { s.writeFiscalMemoryId(t); },
     {"#u<T><LF>"}},
    {"TaxNumber",
     "PIB",
     [](EcrSession& s, const std::string& t) { s.fiscalize(at(5, 10, 18, 9, 5), t); },
     {"#k5<US>10<US>18<US>9<US>5<US><T><LF>"}},
    {"DisplayLine1",
     "red displeja 1",
     [](EcrSession& s, const std::string& t) { s.showOnDisplay(t, "Kasa 1"); },
     {"#q0<US><T><LF>", "#q1<US>Kasa 1<LF>"}},
    // The second line is refused before the first is shown.
    {"DisplayLine2",
     "red displeja 2",
     [](EcrSession& s, const std::string& t) { s.showOnDisplay("Dobar dan", t); },
     {"#q0<US>Dobar dan<LF>", "#q1<US><T><LF>"}},
    {"InfoLine",
     "tekst info stampe",
     [](EcrSession& s, const std::string& t) { s.printInfoLine(t, 3); },
     {"#l3<US><T><LF>"}},
};

// A logo row must be exactly 90 bytes; every other text is sent as it is given.
std::string fitted(const TextCase& c, std::string text) {
    if (c.name == "LogoRow") {
        text.resize(dravlin::DeviceCommands::kLogoRowChars, 'F');
    }
    return text;
}

class TextField : public ::testing::TestWithParam<TextCase> {};

// Every control byte (a separator, the frame's ESC, what a printer reads as a command: CR, GS,
// BS...), DEL and the frame's closing backslash.
std::vector<char> refusedInText() {
    std::vector<char> bytes;
    for (int byte = 0x00; byte <= 0x1F; ++byte) {
        bytes.push_back(static_cast<char>(byte));
    }
    bytes.push_back('\x7F');
    bytes.push_back('\\');
    return bytes;
}

TEST_P(TextField, AControlByteOrAFrameByteIsRefusedBeforeAnythingIsSent) {
    const TextCase& c = GetParam();
    for (char byte : refusedInText()) {
        ScriptedRegister reg;
        const std::string text = fitted(c, std::string("Ka") + byte + "fa");
        try {
            c.send(reg.session, text);
            ADD_FAILURE() << "sent " << testing::PrintToString(text);
        } catch (const TextFieldError& error) {
            EXPECT_EQ(error.field, c.field);
            EXPECT_EQ(error.byte, static_cast<unsigned char>(byte));
        }
        EXPECT_TRUE(reg.link.writes.empty()) << testing::PrintToString(text);
        EXPECT_FALSE(reg.session.receiptOpen()) << testing::PrintToString(text);
    }
}

// Windows-1250 letters and every other byte from the blank up go out unchanged. A logo row takes
// them 90 at a time.
TEST_P(TextField, EveryOtherByteGoesOutUnchanged) {
    const TextCase& c = GetParam();
    std::string all;
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        if (byte != '\\' && byte != 0x7F) {
            all += static_cast<char>(byte);
        }
    }
    const std::size_t piece =
        c.name == "LogoRow" ? dravlin::DeviceCommands::kLogoRowChars : all.size();
    for (std::size_t from = 0; from < all.size(); from += piece) {
        ScriptedRegister reg;
        const std::string text = fitted(c, all.substr(from, piece));
        c.send(reg.session, text);
        std::vector<std::string> expected;
        for (const std::string& request : c.requests) {
            expected.push_back(wire(request, text));
        }
        EXPECT_EQ(reg.requests, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, TextField, ::testing::ValuesIn(kTextCases),
                         [](const ::testing::TestParamInfo<TextCase>& info) {
                             return info.param.name;
                         });

TEST(TextFieldError, NamesTheFieldAndTheByte) {
    EXPECT_EQ((TextFieldError{"naziv artikla", 0x1B}.message()),
              "naziv artikla sadrzi nedozvoljen znak 0x1B");
    EXPECT_EQ((TextFieldError{"red zaglavlja 2", 0x0A}.message()),
              "red zaglavlja 2 sadrzi nedozvoljen znak 0x0A");
    EXPECT_EQ((TextFieldError{"PIB", 0x5C}.message()), "PIB sadrzi nedozvoljen znak 0x5C");
    EXPECT_EQ((TextFieldError{"kasir", 0, U'\u0416'}.message()),
              "kasir sadrzi znak \"\u0416\" (U+0416) koji kodna strana Windows-1250 nema");
    EXPECT_EQ((TextFieldError{"kasir", 0, U'\U0001F600'}.message()),
              "kasir sadrzi znak \"\U0001F600\" (U+1F600) koji kodna strana Windows-1250 nema");
    // A control character is named by its number: printed, it would act.
    EXPECT_EQ((TextFieldError{"kasir", 0, U'\u0085'}.message()),
              "kasir sadrzi znak (U+0085) koji kodna strana Windows-1250 nema");
}

// The attack a crafted product name makes: a whole payment frame inside the sale line's name.
TEST(TextFieldError, ANameCarryingAPaymentFrameSendsNothing) {
    ScriptedRegister reg;
    reg.session.openReceipt("1", "Pera");
    reg.session.sellLine("Hleb", 4550, 1000, 1, 0);
    const std::string payment = "*e100000\t0\t0\t";
    const std::string name = "Kafa\x1B\\\x1BP" + payment + dravlin::checksum(payment) + "\x1B\\";
    EXPECT_THROW(reg.session.sellLine(name, 4550, 1000, 1, 0), TextFieldError);
    EXPECT_EQ(reg.link.writes.size(), 2u);
    EXPECT_TRUE(reg.session.receiptOpen());
    EXPECT_TRUE(reg.session.lastReplyUnderstood());
}

// A parameter without a field name is named by its place.
TEST(TextFieldError, AnUnnamedValueIsNamedByItsPlace) {
    try {
        dravlin::buildRequest("#w", {{"1", dravlin::ParamKind::UnitTerminated},
                                     {"a\x13", dravlin::ParamKind::LineTerminated}});
        ADD_FAILURE();
    } catch (const TextFieldError& error) {
        EXPECT_EQ(error.message(), "parametar 2 sadrzi nedozvoljen znak 0x13");
    }
}

} // namespace
