// dravlin-sim writes every confirmed logo as a picture file: a picture uploaded through the
// engine comes back from the file pixel for pixel.
#include "ComPort.h"
#include "EcrSession.h"
#include "FileBytes.h"
#include "LogoRows.h"
#include "LogoUpload.h"
#include "SimTerminal.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

using namespace simtest;
namespace fs = std::filesystem;

namespace {

// Starts a simulator process that writes logos into a scratch folder, uploads pictures to it
// through the engine and compares the picture file dot by dot with what was sent. One Picture
// function feeds both sides: rowsOf turns it into the upload and pixelsOf into the expected dots,
// while decodePbm reads the file without help from the engine's row builder. The fixture ties the
// port number to the simulator's device through an environment variable, so that has to be set
// before the port is opened. The file is read after logoLinesAfter has waited for the simulator's
// output line.
constexpr int kLogoFilePort = 7;

using Pixels = std::vector<std::vector<bool>>; // [y][x], true for black

struct Picture {
    int height;
    std::function<bool(int x, int y)> black;
};

Pixels pixelsOf(const Picture& picture) {
    Pixels pixels(static_cast<std::size_t>(picture.height), std::vector<bool>(dravlin::kLogoWidth));
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < dravlin::kLogoWidth; ++x) {
            pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = picture.black(x, y);
        }
    }
    return pixels;
}

std::vector<std::string> rowsOf(const Picture& picture) {
    const auto built =
        dravlin::buildLogoRows(dravlin::kLogoWidth, picture.height, [&picture](int x, int y) {
            // The light dots are near-white rather than 255, so the comparison also depends on
            // buildLogoRows turning 250 into a white dot.
            return picture.black(x, y) ? dravlin::Rgb{0, 0, 0} : dravlin::Rgb{250, 250, 250};
        });
    // A refusal is recorded as a failure but does not stop the test; the rows are returned as they
    // are.
    EXPECT_TRUE(built.ok()) << built.refusal;
    return built.rows;
}

// A binary PBM: "P4", width and height as decimal text separated by whitespace (comments from '#'
// to the line end allowed), one whitespace byte, then rows padded to whole bytes, 1 black.
Pixels decodePbm(const std::string& file) {
    std::size_t at = 0;
    auto skipSpace = [&] {
        while (at < file.size() &&
               (std::isspace(static_cast<unsigned char>(file[at])) || file[at] == '#')) {
            // A comment is skipped up to its newline, which the next pass then takes as
            // whitespace. Without a newline the position moves to the end of the file and ends the
            // loop.
            if (file[at] == '#') {
                at = file.find('\n', at);
                at = at == std::string::npos ? file.size() : at;
            } else {
                ++at;
            }
        }
    };
    auto number = [&] {
        skipSpace();
        int value = 0;
        const std::size_t start = at;
        while (at < file.size() && std::isdigit(static_cast<unsigned char>(file[at]))) {
            value = value * 10 + (file[at++] - '0');
        }
        // No digits gives -1, which the header check rejects together with a width or height of 0.
        return at > start ? value : -1;
    };
    if (file.rfind("P4", 0) != 0) {
        ADD_FAILURE() << "not a binary PBM";
        return {};
    }
    at = 2;
    const int width = number();
    const int height = number();
    if (width <= 0 || height <= 0 || at >= file.size() ||
        !std::isspace(static_cast<unsigned char>(file[at]))) {
        ADD_FAILURE() << "bad PBM header";
        return {};
    }
    // Exactly one byte is skipped here, not a run of whitespace: the first raster byte may itself
    // have the value of a space or a '#'.
    ++at;
    // Rounds up to whole bytes: 360 dots give 367 / 8 = 45 bytes, 361 would give 46.
    const std::size_t rowBytes = static_cast<std::size_t>(width + 7) / 8;
    // The size must match exactly, so a short raster and trailing bytes both fail, and the loop
    // below cannot read past the end.
    if (file.size() - at != rowBytes * static_cast<std::size_t>(height)) {
        ADD_FAILURE() << "raster of " << file.size() - at << " bytes for " << width << " x "
                      << height;
        return {};
    }
    Pixels pixels(static_cast<std::size_t>(height),
                  std::vector<bool>(static_cast<std::size_t>(width)));
    for (std::size_t y = 0; y < pixels.size(); ++y) {
        for (std::size_t x = 0; x < pixels[y].size(); ++x) {
            const auto byte = static_cast<unsigned char>(file[at + y * rowBytes + x / 8]);
            // The leftmost dot is the highest bit: x = 0 shifts by 7, and x = 9 is in the second
            // byte and shifts by 6.
            pixels[y][x] = (byte >> (7 - x % 8)) & 1;
        }
    }
    return pixels;
}

class LogoFile : public ::testing::Test {
protected:
    LogoFile() {
        ::setenv(("DRAVLIN_COM" + std::to_string(kLogoFilePort)).c_str(), sim.device().c_str(), 1);
    }
    // The simulator is stopped before its folder is removed, so it cannot write there during the
    // removal. The error_code overload keeps a failed removal from throwing out of the destructor.
    ~LogoFile() override {
        sim.stop();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // How many "logo: " lines the simulator printed once it has printed at least count of them.
    std::size_t logoLinesAfter(std::size_t count) {
        std::string wanted;
        for (std::size_t i = 0; i < count; ++i) {
            wanted += "logo: " + (folder / "logo.pbm").string() + "\n";
        }
        const std::string& output = sim.readOutputUntil(wanted);
        std::size_t lines = 0;
        // Counts over all the output read, not just the awaited lines, so a surplus line shows as
        // a number above count.
        for (std::size_t at = output.find("logo: "); at != std::string::npos;
             at = output.find("logo: ", at + 1)) {
            ++lines;
        }
        return lines;
    }

    // Must stay declared before sim: members are initialized in declaration order and sim's
    // arguments use the folder.
    const fs::path folder = scratchFile("logo-folder");
    SimProcess sim{{"--roll", "/dev/null", "--logo-dir", folder.string()}};
    dravlin::ComPort port{dravlin::PortSettings(
        kLogoFilePort, 19200, dravlin::port::kEightDataBits, dravlin::port::kNoParity,
        dravlin::port::kOneStopBit, dravlin::port::kNoHandshake, dravlin::port::kDtrOff)};
};

TEST_F(LogoFile, AnUploadedPictureComesBackFromTheLogoFilePixelForPixel) {
    ASSERT_FALSE(sim.device().empty()) << sim.output();
    ASSERT_TRUE(port.open());
    dravlin::EcrSession session(&port);
    const fs::path file = folder / "logo.pbm";

    // A ring and a diagonal: neither symmetric, so a mirrored or shifted picture shows.
    const Picture ring{79, [](int x, int y) {
                           const int dx = x - 120;
                           const int dy = y - 39;
                           const int r2 = dx * dx + dy * dy;
                           // The ring lies between radius 30 (900) and 38 (1444) around (120, 39),
                           // so it covers rows 1 to 77 of 79. The column at x = 359 tests the last
                           // bit of each row.
                           return (r2 >= 900 && r2 <= 1444) || x == 200 + y || x == 359;
                       }};
    dravlin::sendLogoRows(session, rowsOf(ring));
    ASSERT_EQ(dravlin::processLastStatus(), 0);
    EXPECT_EQ(logoLinesAfter(1), 1u) << sim.output();
    EXPECT_EQ(decodePbm(fileBytes(file)), pixelsOf(ring));

    // A stopped upload writes nothing; the next whole one replaces the file.
    EXPECT_THROW(dravlin::sendLogoRows(session, rowsOf(ring),
                                       [](int sent) {
                                           if (sent == 3) {
                                               throw std::runtime_error("stop");
                                           }
                                       }),
                 std::runtime_error);
    const Picture stripes{156, [](int x, int y) { return (x / 8 + y) % 3 == 0 || y == 0; }};
    dravlin::sendLogoRows(session, rowsOf(stripes));
    ASSERT_EQ(dravlin::processLastStatus(), 0);
    // Exactly two lines also covers the stopped upload: had it printed one of its own, there would
    // be three by now.
    EXPECT_EQ(logoLinesAfter(2), 2u) << sim.output();
    EXPECT_EQ(decodePbm(fileBytes(file)), pixelsOf(stripes));

    // Written whole through a temporary file that is gone again.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"logo.pbm"});
}

} // namespace
