// Print options, the logo upload and the memory areas read in chunks.
#include "SimTestSupport.h"
#include "StatusCodes.h"

#include <vector>

using namespace simtest;
namespace status = dravlin::status;
using dravlin::sim::Bytes;

namespace {

// Drives the simulated register with its own text commands and checks the print options, the logo
// upload and the readable memory areas. The helpers build on each other: uploadLogo sends its rows
// through sendRow and finishes with closeLogo, while readArea reads an area back in chunks so that
// it can be compared with the model's own memoryArea. Rows have to arrive before the close,
// because only the close puts them into use as the logo.
class Device : public ModelTest {
protected:
    // 90 hex digits make 45 bytes, which is the byte count closeLogo sends by default.
    static std::string row(char digit) { return std::string(90, digit); }
    // Returns the status instead of asserting it, so the same helper serves accepted and refused
    // rows.
    int sendRow(const std::string& index, const std::string& text) {
        return statusOfSend("#n", {U(index), L(text)});
    }
    // The defaults are the values the register accepts; the refusal cases replace one of them at a
    // time.
    int closeLogo(const std::string& rows, const std::string& bytes = "45",
                  const std::string& type = "0") {
        return statusOfSend("#g", {U(rows), U(bytes), U(type)});
    }
    // Returns void because ASSERT_EQ needs that. A failed assertion leaves only this helper, and
    // the calling test goes on.
    void uploadLogo(int rows) {
        for (int i = 0; i < rows; ++i) {
            // Even rows are white and odd rows black, so neighbouring rows differ and a swapped or
            // shifted row would show in a comparison.
            ASSERT_EQ(sendRow(std::to_string(i), row(i % 2 ? 'F' : '0')), 0);
        }
        // The count must be at least 13 for the register to accept the close.
        ASSERT_EQ(closeLogo(std::to_string(rows)), 0);
    }
    // Reads a whole area the way the tester does: size first, then chunks of 128 bytes.
    Bytes readArea(int area) {
        std::string sizeData = dataOf(send("$q", {U(std::to_string(area))}));
        // An empty area gives size 0, so the loop below sends no request and the result stays
        // empty.
        const int size = dravlin::readNumber(dravlin::popField(sizeData, '\x1F'));
        Bytes bytes;
        // With 144 bytes the offsets are 0 and 128, and the second reply carries 16 bytes.
        for (int offset = 0; offset < size; offset += 128) {
            // The request asks for 128 bytes even at the end of the area; the register shortens
            // the last chunk itself.
            std::string data =
                dataOf(send("$q", {U(std::to_string(area)), U("128"), T(std::to_string(offset))}));
            // The two header fields must be taken off in this order, offset and then count, so
            // that only hex digits remain in data.
            EXPECT_EQ(dravlin::popField(data, '\x1F'), std::to_string(offset));
            const int count = dravlin::readNumber(dravlin::popField(data, '\t'));
            EXPECT_EQ(count, std::min(128, size - offset));
            EXPECT_EQ(data.size(), static_cast<std::size_t>(2 * count));
            // Stopping one short of the end keeps a stray odd digit from being read as a byte.
            for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
                bytes.push_back(
                    static_cast<std::uint8_t>(std::stoi(data.substr(i, 2), nullptr, 16)));
            }
        }
        return bytes;
    }
};

TEST_F(Device, PrintOptionsReadAndWrite) {
    EXPECT_EQ(send("$y", {U("1")}), "$Y0\x1F");
    EXPECT_EQ(send("$y", {U("2")}), "$Y0\x1F");
    // Only option 2 is switched on, so option 1 reading 0 afterwards shows that the two are kept
    // apart.
    ASSERT_EQ(statusOfSend("#y", {U("2"), U("1")}), 0);
    EXPECT_EQ(send("$y", {U("1")}), "$Y0\x1F");
    EXPECT_EQ(send("$y", {U("2")}), "$Y1\x1F");
    // An unknown option, a value that is neither 0 nor 1, and an empty option number.
    const ParamList refused[] = {{U("3"), U("1")}, {U("1"), U("2")}, {U(""), U("1")}};
    for (const auto& params : refused) {
        EXPECT_EQ(statusOfSend("#y", params), status::kBadParameter) << request("#y", params);
    }
    EXPECT_EQ(statusOfSend("$y", {U("0")}), status::kBadParameter);
}

TEST_F(Device, LogoRowRules) {
    struct Case {
        std::string index, text;
        int status;
    };
    // Indexes run from 0 to 155 and a row has exactly 90 digits, upper case only. The bad digit
    // stands last, so the check has to reach the end of the row.
    const Case cases[] = {
        {"0", row('A'), 0},
        {"155", row('9'), 0},
        {"156", row('0'), status::kBadRowNumber},
        {"-1", row('0'), status::kBadRowNumber},
        {"x", row('0'), status::kBadRowNumber},
        {"0", std::string(89, '0'), status::kBadDataLength},
        {"0", std::string(91, '0'), status::kBadDataLength},
        {"0", std::string(89, '0') + "G", status::kBadHexDigit},
        {"0", std::string(89, '0') + "a", status::kBadHexDigit},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sendRow(c.index, c.text), c.status) << c.index << " " << c.text;
    }
}

TEST_F(Device, ClosingTheLogoTakesTheUploadedRowsIntoUse) {
    // Rows 0 to 12 are the fewest that a close accepts.
    for (int i = 0; i < 13; ++i) {
        ASSERT_EQ(sendRow(std::to_string(i), row('F')), 0);
    }
    struct Case {
        std::string rows, bytes, type;
        int status;
    };
    // The order matters: the refused closes come first and must leave the uploaded rows in place,
    // because the last case closes that same upload. 157 is one more than the 156 rows that can be
    // sent.
    const Case cases[] = {
        {"12", "45", "0", status::kBadRowCount},
        {"157", "45", "0", status::kBadRowCount},
        {"13", "44", "0", status::kBadRowBytes},
        {"13", "45", "1", status::kBadGraphicsType},
        {"14", "45", "0", status::kBadRowNumber}, // row 13 never came
        {"13", "45", "0", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(closeLogo(c.rows, c.bytes, c.type), c.status) << c.rows << c.bytes << c.type;
    }
    EXPECT_EQ(model.logo().height(), 13);
    // A closed upload starts the next one afresh.
    EXPECT_EQ(closeLogo("13"), status::kBadRowNumber);
}

TEST_F(Device, AreaSizesFollowTheState) {
    auto sizeOf = [this](int area) {
        std::string data = dataOf(send("$q", {U(std::to_string(area))}));
        return dravlin::readNumber(dravlin::popField(data, '\x1F'));
    };
    // These are the sizes before anything is stored: areas 0 and 2 already have content, while the
    // article and logo areas are empty.
    EXPECT_EQ(sizeOf(0), 640);
    EXPECT_EQ(sizeOf(1), 0);
    EXPECT_EQ(sizeOf(2), 64);
    EXPECT_EQ(sizeOf(3), 0);
    // Each article adds 48 bytes, a daily report 64 and a logo row 45, which gives 1200, 128 and
    // 3555 bytes below. Area 0 keeps its size.
    model.preloadArticles(25);
    ASSERT_EQ(dailyReport(), 0);
    uploadLogo(79);
    EXPECT_EQ(sizeOf(0), 640);
    EXPECT_EQ(sizeOf(1), 25 * 48);
    EXPECT_EQ(sizeOf(2), 64 + 64);
    EXPECT_EQ(sizeOf(3), 79 * 45);
    for (const char* area : {"4", "-1", "x"}) {
        EXPECT_EQ(statusOfSend("$q", {U(area)}), status::kBadParameter) << area;
    }
}

TEST_F(Device, ChunksReassembleEveryArea) {
    // 30 articles fill 1440 bytes, eleven full chunks and one of 32, while area 0 with 640 bytes
    // ends exactly on a chunk boundary. Both kinds of ending are covered.
    model.preloadArticles(30);
    ASSERT_EQ(sellAndPay("Hleb beli", 6500, 1000, 2, 6500), 0);
    ASSERT_EQ(dailyReport(), 0);
    uploadLogo(20);
    for (int area = 0; area < 4; ++area) {
        EXPECT_EQ(readArea(area), model.memoryArea(area)) << "area " << area;
    }
}

TEST_F(Device, AreasHoldTheRegistersData) {
    model.preloadArticles(2);
    uploadLogo(13);
    const Bytes& config = model.memoryArea(0);
    EXPECT_EQ(std::string(config.begin(), config.begin() + 4), "DRVK");
    // 2000 is 0x07D0, so byte 8 holds 0xD0 and byte 9 holds 0x07.
    EXPECT_EQ(config[8] | config[9] << 8, 2000); // rate A, little-endian
    const Bytes& articles = model.memoryArea(1);
    // Building the string from a plain pointer stops at the first zero byte, so the name in the
    // record has to be zero-terminated.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(articles.data())), "Hleb beli");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(articles.data()) + 48), "Mleko 1l");
    const Bytes& logo = model.memoryArea(3);
    EXPECT_EQ(logo[0], 0x00);  // row 0 is white
    EXPECT_EQ(logo[45], 0xFF); // row 1 is black
}

TEST_F(Device, ChunkRules) {
    model.preloadArticles(3); // 144 bytes: a full chunk and one of 16
    // The literal is split because a hex escape takes every hex digit that follows; unsplit, the
    // 16 would become part of the separator.
    EXPECT_EQ(dataOf(send("$q", {U("1"), U("128"), T("128")})).substr(0, 7), "128\x1F"
                                                                             "16\t");
    // Offset 144 is just past the last byte, a count must lie between 1 and 128, and area 3 is
    // empty here, so even offset 0 is refused.
    const ParamList refused[] = {
        {U("1"), U("128"), T("144")}, {U("1"), U("128"), T("-1")}, {U("1"), U("0"), T("0")},
        {U("1"), U("129"), T("0")},   {U("4"), U("128"), T("0")},  {U("3"), U("128"), T("0")},
        {U("1"), U("128"), T("x")},
    };
    for (const auto& params : refused) {
        EXPECT_EQ(statusOfSend("$q", params), status::kBadParameter) << request("$q", params);
    }
    // 48 6C 65 62 are the letters "Hleb", the start of the first article's name.
    EXPECT_EQ(dataOf(send("$q", {U("1"), U("4"), T("0")})), "0\x1F"
                                                            "4\t486C6562");
}

TEST_F(Device, LogoAndAdvertisingPrintWithReceiptsOnlyWhileSwitchedOn) {
    uploadLogo(16);
    // The command takes seven texts followed by seven numbers; only the first text is filled in.
    ParamList advert{L("Hvala na kupovini")};
    for (int i = 1; i < 7; ++i) {
        advert.push_back(L(""));
    }
    for (int i = 0; i < 7; ++i) {
        advert.push_back(U("0"));
    }
    ASSERT_EQ(statusOfSend("#i", advert), 0);
    const std::string logoLine(40, '+'); // 16 rows, every other one black

    // Logo and advertising are both stored by now, but the options are still off, so neither may
    // print.
    ASSERT_EQ(sellAndPay("Hleb", 100, 1000, 1, 100), 0);
    std::string roll = model.roll().text();
    EXPECT_EQ(roll.find(logoLine), std::string::npos);
    EXPECT_EQ(roll.find("Hvala na kupovini"), std::string::npos);

    ASSERT_EQ(statusOfSend("#y", {U("1"), U("1")}), 0);
    ASSERT_EQ(statusOfSend("#y", {U("2"), U("1")}), 0);
    ASSERT_EQ(sellAndPay("Hleb", 100, 1000, 1, 100), 0);
    // The first receipt printed neither text, so a match here has to come from the second one.
    roll = model.roll().text();
    EXPECT_NE(roll.find(logoLine), std::string::npos) << roll;
    EXPECT_NE(roll.find("Hvala na kupovini"), std::string::npos);
}

} // namespace
