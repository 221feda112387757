/*
 * Collects hex rows of a one-bit picture and renders the finished picture as a PBM or as text.
 * Uploaded rows wait in pending_ until close copies the requested ones to rows_, which is what
 * portableBitmap and sketch read. A refused storeRow or close changes neither array, so the
 * previous logo stays in use while an upload is incomplete.
 */
#include "Logo.h"

#include "StatusCodes.h"

namespace dravlin::sim {

namespace {

// Lower-case letters give -1 like any other character.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

int Logo::storeRow(int row, const std::string& hexDigits) {
    if (row < 0 || row >= kMaxRows) {
        return status::kBadRowNumber;
    }
    if (hexDigits.size() != kRowDigits) {
        return status::kBadDataLength;
    }
    // The row is decoded into a local first, so a bad digit leaves an earlier upload of the same
    // row as it was. The pair "A5" becomes 10 * 16 + 5 = 165.
    Row bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = hexValue(hexDigits[2 * i]);
        const int low = hexValue(hexDigits[2 * i + 1]);
        if (high < 0 || low < 0) {
            return status::kBadHexDigit;
        }
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    pending_[static_cast<std::size_t>(row)] = bytes;
    return status::kOk;
}

int Logo::close(int rows, int bytesPerRow, int type) {
    if (rows < kMinRows || rows > kMaxRows) {
        return status::kBadRowCount;
    }
    if (bytesPerRow != kRowBytes) {
        return status::kBadRowBytes;
    }
    if (type != 0) {
        return status::kBadGraphicsType;
    }
    // Look for gaps before rows_ is cleared; a missing row must not cost the logo in use.
    for (int i = 0; i < rows; ++i) {
        if (!pending_[static_cast<std::size_t>(i)]) {
            return status::kBadRowNumber;
        }
    }
    rows_.clear();
    for (int i = 0; i < rows; ++i) {
        rows_.push_back(*pending_[static_cast<std::size_t>(i)]);
    }
    // Rows beyond the closed count are dropped too, so the next upload starts from nothing.
    pending_.fill(std::nullopt);
    ++closedUploads_;
    return status::kOk;
}

std::string Logo::portableBitmap() const {
    if (rows_.empty()) {
        return {};
    }
    std::string picture =
        "P4\n" + std::to_string(kRowBytes * 8) + " " + std::to_string(rows_.size()) + "\n";
    for (const auto& row : rows_) {
        // 360 dots fill exactly 45 bytes, so no padding bits are needed between rows.
        picture.append(reinterpret_cast<const char*>(row.data()), row.size());
    }
    return picture;
}

std::vector<std::string> Logo::sketch() const {
    // 360 dots become 40 columns of 9; a character is about twice as tall as wide, so a block
    // is 18 rows high.
    constexpr std::size_t kBlockWidth = 9;
    constexpr std::size_t kBlockHeight = 18;
    constexpr std::size_t kColumns = kRowBytes * 8 / kBlockWidth;
    std::vector<std::string> lines;
    for (std::size_t top = 0; top < rows_.size(); top += kBlockHeight) {
        std::string line;
        for (std::size_t column = 0; column < kColumns; ++column) {
            int dots = 0;
            int seen = 0;
            for (std::size_t row = top; row < rows_.size() && row < top + kBlockHeight; ++row) {
                for (std::size_t x = column * kBlockWidth; x < (column + 1) * kBlockWidth; ++x) {
                    // Dot 10 is in byte 1 at shift 7 - 2 = 5.
                    dots += (rows_[row][x / 8] >> (7 - x % 8)) & 1;
                    ++seen;
                }
            }
            // A full block has 162 dots: '#' from 108, '+' from 54, '.' from 1. A last block cut
            // short by the logo's height is measured against the dots it really has.
            line += dots * 3 >= seen * 2 ? '#' : dots * 3 >= seen ? '+' : dots > 0 ? '.' : ' ';
        }
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

} // namespace dravlin::sim
