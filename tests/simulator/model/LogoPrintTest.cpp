// What the register makes of a confirmed logo: the picture file's bytes, the text sketch, and
// the logo and advertising lines on the receipts.
#include "SimTestSupport.h"
#include "StatusCodes.h"

#include <algorithm>
#include <functional>
#include <vector>

using namespace simtest;
using dravlin::sim::Logo;
using dravlin::sim::PaperRoll;
namespace status = dravlin::status;

namespace {

// Sends logo rows, advertising lines and option switches to a register model as requests, then
// checks the picture bytes, the text sketch and the lines printed on the paper roll. The fixture's
// helpers build the requests and cut one receipt, or a part of it, out of the growing roll. The
// logo, the advertising text and the switches stay in the model between receipts, so the order of
// steps within a test matters.
const std::string kTopRule(PaperRoll::kWidth, '=');
const std::string kRule(PaperRoll::kWidth, '-');

// Pads on the left only and rounds down: 27 spare columns give 13 spaces. The text must not be
// longer than kWidth, or the unsigned subtraction wraps around.
std::string centered(const std::string& text) {
    return std::string((PaperRoll::kWidth - text.size()) / 2, ' ') + text;
}

class LogoPrint : public ModelTest {
protected:
    // Uploads and confirms rows whose text rowText(y) gives.
    void uploadLogo(int rows, const std::function<std::string(int y)>& rowText) {
        // Rows go up in order from 0. A failed assertion leaves just this helper, not the test
        // that called it.
        for (int y = 0; y < rows; ++y) {
            ASSERT_EQ(statusOfSend("#n", {U(std::to_string(y)), L(rowText(y))}), 0) << y;
        }
        // The close names the row count and the row length in bytes: 45 bytes are 90 hex digits or
        // 360 dots.
        ASSERT_EQ(statusOfSend("#g", {U(std::to_string(rows)), U("45"), U("0")}), 0);
    }
    void uploadPlainLogo(int rows, char digit) {
        uploadLogo(rows, [digit](int) { return std::string(90, digit); });
    }
    void writeAdvert(const std::vector<std::pair<std::string, bool>>& lines) {
        // The request carries seven texts first and then seven flags, so shorter lists are filled
        // up with empty lines and "0".
        ParamList params;
        for (std::size_t i = 0; i < 7; ++i) {
            params.push_back(L(i < lines.size() ? lines[i].first : ""));
        }
        for (std::size_t i = 0; i < 7; ++i) {
            params.push_back(U(i < lines.size() && lines[i].second ? "1" : "0"));
        }
        ASSERT_EQ(statusOfSend("#i", params), 0);
    }
    void switchOn(const char* option, bool on = true) {
        ASSERT_EQ(statusOfSend("#y", {U(option), U(on ? "1" : "0")}), 0);
    }
    // The lines of one receipt sold and paid now.
    std::vector<std::string> printReceipt() {
        // The roll keeps earlier receipts, so its length before the sale marks where the new one
        // starts.
        const std::size_t before = model.roll().lines().size();
        EXPECT_EQ(sellAndPay("Hleb", 100, 1000, 1, 100), 0);
        const auto& lines = model.roll().lines();
        return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(before),
                                        lines.end());
    }
    // The lines between the first occurrence of from and the next occurrence of to.
    static std::vector<std::string> between(const std::vector<std::string>& lines,
                                            const std::string& from, const std::string& to) {
        auto start = std::find(lines.begin(), lines.end(), from);
        EXPECT_NE(start, lines.end()) << from;
        // Without this return, start + 1 would step past the end, as a failed EXPECT does not stop
        // the function.
        if (start == lines.end()) {
            return {};
        }
        // If the closing line is not found, the result runs to the end of the lines.
        auto end = std::find(start + 1, lines.end(), to);
        return std::vector<std::string>(start + 1, end);
    }
};

TEST_F(LogoPrint, ThePictureIsTheConfirmedRowsBehindAPbmHeader) {
    EXPECT_EQ(model.logo().portableBitmap(), "") << "no logo, no picture";
    for (const int rows : {13, 79, 156}) {
        // Row y: byte k holds y + k, so every byte of the picture is checked in place.
        uploadLogo(rows, [](int y) {
            std::string text;
            for (int k = 0; k < 45; ++k) {
                static const char* kDigits = "0123456789ABCDEF";
                // The largest value is 155 + 44 = 199, so no value wraps here. Row 1, byte 44 is
                // 45, sent as "2D".
                const int byte = (y + k) & 0xFF;
                text += kDigits[byte >> 4];
                text += kDigits[byte & 0xF];
            }
            return text;
        });
        std::string expected = "P4\n360 " + std::to_string(rows) + "\n";
        for (int y = 0; y < rows; ++y) {
            for (int k = 0; k < 45; ++k) {
                expected += static_cast<char>((y + k) & 0xFF);
            }
        }
        EXPECT_EQ(model.logo().portableBitmap(), expected) << rows << " rows";
    }
}

TEST_F(LogoPrint, OnlyAnAcceptedCloseCountsAsANewLogo) {
    EXPECT_EQ(model.logo().closedUploads(), 0u);
    uploadPlainLogo(13, 'F');
    EXPECT_EQ(model.logo().closedUploads(), 1u);
    // The same rows again are a new upload all the same.
    uploadPlainLogo(13, 'F');
    EXPECT_EQ(model.logo().closedUploads(), 2u);
    // Starts another upload with a single white row. Closing it with 13 or with 12 rows is
    // refused, each with its own status, and neither attempt may touch the confirmed black logo or
    // the count.
    ASSERT_EQ(statusOfSend("#n", {U("0"), L(std::string(90, '0'))}), 0);
    EXPECT_EQ(statusOfSend("#g", {U("13"), U("45"), U("0")}), status::kBadRowNumber);
    EXPECT_EQ(statusOfSend("#g", {U("12"), U("45"), U("0")}), status::kBadRowCount);
    EXPECT_EQ(model.logo().closedUploads(), 2u);
    EXPECT_EQ(model.logo().portableBitmap(), "P4\n360 13\n" + std::string(13 * 45, '\xFF'));
}

// One character stands for 9 x 18 dots, so 360 dots make 40 columns and 156 rows make 9 lines. The
// last of those lines has just 12 rows of dots and still comes out as '#', so the shade goes by
// the share of the dots that exist. Half black gives '+', and trailing blanks are dropped, which
// makes a white line empty.
TEST_F(LogoPrint, TheSketchIsFortyColumnsOfNineDotsByEighteenRows) {
    const struct {
        const char* name;
        int rows;
        std::function<std::string(int y)> rowText;
        std::vector<std::string> sketch;
    } cases[] = {
        {"all black", 13, [](int) { return std::string(90, 'F'); }, {std::string(40, '#')}},
        {"all white", 13, [](int) { return std::string(90, '0'); }, {""}},
        {"left half black",
         18,
         [](int) { return std::string(45, 'F') + std::string(45, '0'); },
         {std::string(20, '#')}},
        {"every other row black",
         36,
         [](int y) { return std::string(90, y % 2 ? 'F' : '0'); },
         {std::string(40, '+'), std::string(40, '+')}},
        {"one dot in the corner",
         13,
         [](int) { return std::string(89, '0') + "1"; },
         {std::string(39, ' ') + "."}},
        {"a black band below white",
         156,
         [](int y) { return std::string(90, y >= 144 ? 'F' : '0'); },
         {"", "", "", "", "", "", "", "", std::string(40, '#')}},
    };
    for (const auto& c : cases) {
        // The cases share one model, and each upload replaces the logo of the case before.
        uploadLogo(c.rows, c.rowText);
        EXPECT_EQ(model.logo().sketch(), c.sketch) << c.name;
    }
}

TEST_F(LogoPrint, EveryReceiptStartsWithTheLogoWhileItsSwitchIsOn) {
    uploadPlainLogo(36, 'F');
    const std::vector<std::string> header = {centered("D R A V L I N"), centered("Virtuelna kasa")};
    auto head = [&header](const std::vector<std::string>& receipt) {
        EXPECT_FALSE(receipt.empty());
        // The empty check is repeated because EXPECT_FALSE does not stop the lambda and front()
        // needs at least one line.
        EXPECT_EQ(receipt.empty() ? "" : receipt.front(), kTopRule);
        // What stands between the top rule and the first header line is the logo, or nothing.
        return between(receipt, kTopRule, header.front());
    };
    // The logo is already confirmed here, so it is the switch alone that keeps it off the receipt.
    EXPECT_EQ(head(printReceipt()), std::vector<std::string>{}) << "switched off";
    switchOn("1");
    const std::vector<std::string> logo(2, std::string(40, '#'));
    EXPECT_EQ(head(printReceipt()), logo);
    EXPECT_EQ(head(printReceipt()), logo) << "every receipt";
    uploadPlainLogo(13, '0');
    // A white logo of 13 rows still takes one empty line, unlike a receipt without a logo, which
    // has none.
    EXPECT_EQ(head(printReceipt()), std::vector<std::string>{""}) << "the newest logo";
    switchOn("1", false);
    EXPECT_EQ(head(printReceipt()), std::vector<std::string>{});
}

TEST_F(LogoPrint, TheLogoSwitchWithoutALogoPrintsNothing) {
    switchOn("1");
    const auto receipt = printReceipt();
    ASSERT_GE(receipt.size(), 2u);
    EXPECT_EQ(receipt[1], centered("D R A V L I N"));
}

TEST_F(LogoPrint, AdvertisingClosesEveryReceiptWhileItsSwitchIsOn) {
    // Of these four lines two are expected in print: the empty ones drop out, flagged or not, and
    // the flagged "Akcija" is spaced out.
    writeAdvert({{"Hvala na kupovini", false}, {"", false}, {"Akcija", true}, {"", true}});
    // The advertising block sits between the tax table and the receipt's fiscal footer.
    auto advert = [](const std::vector<std::string>& receipt) {
        const auto footer = std::find(receipt.begin(), receipt.end(), centered("NEFISKALNI RACUN"));
        EXPECT_NE(footer, receipt.end());
        // Also covers a footer on the first line, where footer - 1 would lie before the receipt.
        if (footer == receipt.begin() || footer == receipt.end()) {
            return std::vector<std::string>{};
        }
        // Back from the rule above the footer to the rule before it.
        auto blockEnd = footer - 1;
        auto blockStart = blockEnd;
        // Stops just after the nearest earlier rule, or at the start of the receipt if there is
        // none.
        while (blockStart != receipt.begin() && *(blockStart - 1) != kRule) {
            --blockStart;
        }
        return std::vector<std::string>(blockStart, blockEnd);
    };
    const std::vector<std::string> lines = {centered("Hvala na kupovini"), centered("A k c i j a")};
    const auto off = advert(printReceipt());
    // With the switch off the lambda returns whatever other block lies above the footer, so this
    // checks for a difference and not for emptiness.
    EXPECT_NE(off, lines) << "switched off";
    EXPECT_EQ(std::find(off.begin(), off.end(), lines[0]), off.end());
    switchOn("2");
    EXPECT_EQ(advert(printReceipt()), lines);
    EXPECT_EQ(advert(printReceipt()), lines) << "every receipt";
    switchOn("2", false);
    const auto offAgain = advert(printReceipt());
    EXPECT_EQ(std::find(offAgain.begin(), offAgain.end(), lines[0]), offAgain.end());
}

TEST_F(LogoPrint, EmptyAdvertisingLinesLeaveNoBlock) {
    const auto without = printReceipt();
    switchOn("2");
    // No advertising was written, so turning the switch on must not add even a rule. The line
    // count is compared, not the text.
    EXPECT_EQ(printReceipt().size(), without.size());
}

} // namespace
