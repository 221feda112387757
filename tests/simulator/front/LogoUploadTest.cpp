// The logo upload of the shared code against the in-process register: what goes on the line and
// what the register keeps, for whole, stopped and broken uploads.
#include "LogoUpload.h"
#include "EcrSession.h"
#include "Errors.h"
#include "FakeClock.h"
#include "LogoRows.h"
#include "SimTestSupport.h"
#include "SimulatedLink.h"
#include "StatusCodes.h"

#include <algorithm>
#include <stdexcept>

using namespace simtest;
using dravlin::sim::Logo;
using dravlin::sim::SimulatedLink;
namespace status = dravlin::status;

namespace {

struct StopUpload : std::runtime_error {
    StopUpload() : std::runtime_error("stopped") {}
};

// Row y of the picture has its black pixels where the bits of y + 1 are set, so no two rows
// are alike.
std::vector<std::string> pictureRows(int height) {
    const auto rows = dravlin::buildLogoRows(dravlin::kLogoWidth, height, [](int x, int y) {
        const bool black = ((y + 1) >> (x % 9)) & 1;
        return black ? dravlin::Rgb{0, 0, 0} : dravlin::Rgb{255, 255, 255};
    });
    EXPECT_TRUE(rows.ok()) << rows.refusal;
    return rows.rows;
}

std::vector<Logo::Row> rowBytes(const std::vector<std::string>& rows) {
    std::vector<Logo::Row> bytes;
    for (const auto& text : rows) {
        Logo::Row row{};
        for (std::size_t i = 0; i < row.size(); ++i) {
            row[i] = static_cast<std::uint8_t>(std::stoi(text.substr(2 * i, 2), nullptr, 16));
        }
        bytes.push_back(row);
    }
    return bytes;
}

class LogoUpload : public ::testing::Test {
protected:
    LogoUpload() {
        link.open();
        session.setMonitorHook([this](std::string text) { sent.push_back(std::move(text)); });
    }
    static dravlin::sim::RegisterSettings settings() {
        dravlin::sim::RegisterSettings s;
        s.hostTime = [] { return kHostStart; };
        return s;
    }
    static std::string rowRequest(int index, const std::string& text) {
        return request("#n", {U(std::to_string(index)), L(text)});
    }
    static std::string closeRequest(int rows) {
        return request("#g", {U(std::to_string(rows)), U("45"), U("0")});
    }
    std::size_t sentWithCode(const char* code) const {
        return static_cast<std::size_t>(
            std::count_if(sent.begin(), sent.end(),
                          [code](const std::string& t) { return t.rfind(code, 0) == 0; }));
    }
    const Logo& logo() { return link.model().logo(); }

    FakeClock clock;
    SimulatedLink link{clock, settings()};
    dravlin::EcrSession session{&link, clock};
    std::vector<std::string> sent;
};

TEST_F(LogoUpload, SendsEveryRowInOrderThenOneCloseAndTheRegisterTakesThem) {
    const auto rows = pictureRows(79);
    std::vector<int> counted;
    dravlin::sendLogoRows(session, rows, [&counted](int sent) { counted.push_back(sent); });

    std::vector<std::string> expected;
    for (int i = 0; i < 79; ++i) {
        expected.push_back(rowRequest(i, rows[static_cast<std::size_t>(i)]));
    }
    expected.push_back(closeRequest(79));
    EXPECT_EQ(sent, expected);
    ASSERT_EQ(counted.size(), 79u);
    for (int i = 0; i < 79; ++i) {
        EXPECT_EQ(counted[static_cast<std::size_t>(i)], i + 1);
    }
    EXPECT_EQ(dravlin::processLastStatus(), 0);
    EXPECT_EQ(logo().rows(), rowBytes(rows));
    EXPECT_EQ(logo().closedUploads(), 1u);
}

TEST_F(LogoUpload, WorksWithoutAFollower) {
    const auto rows = pictureRows(13);
    dravlin::sendLogoRows(session, rows);
    EXPECT_EQ(sentWithCode("#n"), 13u);
    EXPECT_EQ(sent.back(), closeRequest(13));
    EXPECT_EQ(logo().rows(), rowBytes(rows));
}

TEST_F(LogoUpload, AStoppedUploadSendsNoCloseAndTheOldLogoStays) {
    const auto old = pictureRows(20);
    dravlin::sendLogoRows(session, old);
    sent.clear();
    const struct {
        int stopAfter;
        std::size_t rowsSent;
    } cases[] = {{5, 5}, {1, 1}, {79, 79}}; // after the last row, still before the close
    for (const auto& c : cases) {
        sent.clear();
        EXPECT_THROW(dravlin::sendLogoRows(session, pictureRows(79),
                                           [&c](int sent) {
                                               if (sent == c.stopAfter) {
                                                   throw StopUpload();
                                               }
                                           }),
                     StopUpload);
        EXPECT_EQ(sentWithCode("#n"), c.rowsSent) << c.stopAfter;
        EXPECT_EQ(sentWithCode("#g"), 0u) << c.stopAfter;
        EXPECT_EQ(logo().rows(), rowBytes(old)) << c.stopAfter;
    }
}

TEST_F(LogoUpload, ALinkErrorEndsTheUploadAtThatRowAndPassesOn) {
    const auto old = pictureRows(13);
    dravlin::sendLogoRows(session, old);
    link.faults().hangUpAfter = 14 + 10; // the old upload's 14 replies, then ten rows
    try {
        dravlin::sendLogoRows(session, pictureRows(79));
        FAIL() << "the hang-up went unnoticed";
    } catch (const dravlin::CommError& error) {
        // The lost device shows when the eleventh row's exchange first reads the line.
        EXPECT_EQ(error.code, dravlin::kErrorReadingPort);
    }
    EXPECT_EQ(sentWithCode("#n"), 13u + 10u); // the eleventh row never went out
    EXPECT_EQ(sentWithCode("#g"), 1u);        // the old upload's only
    EXPECT_EQ(logo().rows(), rowBytes(old));
}

TEST_F(LogoUpload, ARefusedRowDoesNotEndTheUpload) {
    auto rows = pictureRows(15);
    rows[3][0] = 'a'; // a hex digit the register does not take
    std::vector<int> rowStatuses;
    dravlin::sendLogoRows(session, rows, [&rowStatuses](int) {
        rowStatuses.push_back(dravlin::processLastStatus());
    });
    std::vector<int> expected(15, 0);
    expected[3] = status::kBadHexDigit;
    EXPECT_EQ(rowStatuses, expected);
    EXPECT_EQ(sent.back(), closeRequest(15));
    // The close is refused too, as row 3 never arrived; the register keeps no logo.
    EXPECT_EQ(dravlin::processLastStatus(), status::kBadRowNumber);
    EXPECT_EQ(logo().height(), 0);
}

} // namespace
