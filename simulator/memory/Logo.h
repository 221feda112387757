#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dravlin::sim {

// The printer logo: rows of 360 pixels (45 bytes, a set bit is a black dot, leftmost pixel in the
// top bit) uploaded one by one and taken into use when the upload is closed.
class Logo {
public:
    static constexpr int kMinRows = 13;
    static constexpr int kMaxRows = 156;
    static constexpr int kRowBytes = 45;
    static constexpr std::size_t kRowDigits = 2 * kRowBytes;
    using Row = std::array<std::uint8_t, kRowBytes>;

    // A status: 0, 133 (row out of 0..155), 134 (not 90 digits), 135 (not 0-9, A-F).
    int storeRow(int row, const std::string& hexDigits);
    // Takes the uploaded rows 0..rows-1 into use. A status: 0, 132 (rows out of 13..156),
    // 130 (not 45 bytes a row), 131 (graphics type not 0), 133 (a row of the range never came).
    int close(int rows, int bytesPerRow, int type);

    int height() const { return static_cast<int>(rows_.size()); }
    const std::vector<Row>& rows() const { return rows_; }
    // Counts the closed uploads, so an observer can tell a new logo (even an identical one) from
    // the one it saw last.
    std::uint64_t closedUploads() const { return closedUploads_; }
    // The logo as a binary PBM picture (P4): 360 wide, a set bit black, which is exactly how the
    // rows are kept. Empty without a logo.
    std::string portableBitmap() const;
    // The logo in text, 40 characters wide, as the roll shows it.
    std::vector<std::string> sketch() const;

private:
    std::array<std::optional<Row>, kMaxRows> pending_;
    std::vector<Row> rows_;
    std::uint64_t closedUploads_ = 0;
};

} // namespace dravlin::sim
