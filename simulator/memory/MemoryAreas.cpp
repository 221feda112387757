/*
 * Flattens the register's state into byte images with fixed layouts. Each builder appends fields
 * through a ByteWriter, so the order of the calls is the layout, and padTo fills a block up to its
 * declared size. The caller can then cut a piece out of the result with hexDigits. Moving or
 * resizing a field shifts what follows it and must be matched in the text of memoryLayoutHelp.
 */
#include "MemoryAreas.h"
#include "Records.h"

#include <algorithm>
#include <limits>

namespace dravlin::sim {

namespace {

// Appends to a vector it holds by reference, so that vector has to outlive the writer.
class ByteWriter {
public:
    explicit ByteWriter(Bytes& bytes) : bytes_(bytes) {}

    // Keeps the low eight bits: 300 is written as 44.
    void u8(int value) { bytes_.push_back(static_cast<std::uint8_t>(value)); }
    // Values outside 32 bits stick at the limit instead of wrapping: 3,000,000,000 is written as
    // 2,147,483,647. The bytes go out lowest first, so 2000 becomes D0 07 00 00, and -1 becomes
    // four FF bytes.
    void le32(std::int64_t value) {
        const auto clipped = static_cast<std::uint32_t>(static_cast<std::int32_t>(
            std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max())));
        for (int shift = 0; shift < 32; shift += 8) {
            u8(static_cast<int>((clipped >> shift) & 0xFF));
        }
    }
    void le64(std::int64_t value) {
        const auto bits = static_cast<std::uint64_t>(value);
        for (int shift = 0; shift < 64; shift += 8) {
            u8(static_cast<int>((bits >> shift) & 0xFF));
        }
    }
    // Longer text is cut at width, and text that fills the field has no zero after it, so a reader
    // has to go by the width.
    void text(const std::string& text, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) {
            u8(i < text.size() ? static_cast<unsigned char>(text[i]) : 0);
        }
    }
    // Five bytes without the seconds; the year is written as its distance from kYearBase.
    void date(const DateTime& time) {
        u8(time.year - kYearBase);
        u8(time.month);
        u8(time.day);
        u8(time.hour);
        u8(time.minute);
    }
    // Takes the whole vector's target size, not a number of bytes to add, and never shortens what
    // is already written.
    void padTo(std::size_t size) { bytes_.resize(std::max(bytes_.size(), size), 0); }

private:
    Bytes& bytes_;
};

} // namespace

Bytes configurationArea(const RegisterSetup& setup, const FiscalMemory& memory,
                        const ConfigurationState& state) {
    Bytes bytes;
    ByteWriter out(bytes);
    out.text("DRVK", 4);
    out.u8(1);
    out.u8(memory.fiscal ? 1 : 0);
    out.u8(setup.logoEnabled ? 1 : 0);
    out.u8(setup.advertEnabled ? 1 : 0);
    for (auto rate : setup.taxRates) {
        out.le32(rate);
    }
    out.le32(state.clockOffsetSeconds);
    out.le32(state.receiptCounter);
    out.le32(static_cast<std::int64_t>(memory.records.size()));
    out.text(memory.fiscalMemoryId, 16);
    out.text(memory.taxNumber, 16);
    for (const auto& line : setup.header) {
        out.u8(line.doubleSize ? 1 : 0);
        out.text(line.text, 40);
    }
    for (const auto& line : setup.advert) {
        out.u8(line.doubleSize ? 1 : 0);
        out.text(line.text, 40);
    }
    out.text(state.display[0], 20);
    out.text(state.display[1], 20);
    // The fields above come to 620 bytes: 8 for the start, 36 for rates, 12 for counters, 32 for
    // the two identities, 492 for twelve lines and 40 for the display. That leaves 20 zeros before
    // the limit; a larger layout would push the area past 640.
    out.padTo(kConfigurationSize);
    return bytes;
}

Bytes articleArea(const ArticleDatabase& articles) {
    Bytes bytes;
    bytes.reserve(articles.size() * kArticleRecordSize);
    ByteWriter out(bytes);
    for (const auto& article : articles) {
        out.text(article.name, 32);
        out.le32(article.price);
        out.u8(article.taxRate);
        out.u8(article.unit);
        // Two filler bytes bring the sold quantity to offset 40 and the record to 48 bytes, the
        // size that kArticleRecordSize promises.
        out.u8(0);
        out.u8(0);
        out.le32(article.soldQuantity);
        out.le32(article.soldAmount);
    }
    return bytes;
}

Bytes fiscalArea(const FiscalMemory& memory) {
    Bytes bytes;
    ByteWriter out(bytes);
    out.text("DRVF", 4);
    out.u8(memory.fiscal ? 1 : 0);
    // Without fiscalization the date is five zero bytes: the year equals the base, and month and
    // day 0 cannot be mistaken for a real date.
    out.date(memory.fiscal ? memory.fiscalizedAt : DateTime{kYearBase, 0, 0, 0, 0, 0});
    out.u8(memory.rateChanges);
    out.u8(0);
    out.text(memory.fiscalMemoryId, 16);
    out.text(memory.taxNumber, 16);
    out.le32(static_cast<std::int64_t>(memory.records.size()));
    // The head's fields take 48 bytes, so 16 zeros follow and the first record starts at 64.
    out.padTo(kFiscalHeadSize);
    // padTo wants absolute sizes, so end moves on by one record size per round; record n (from 0)
    // starts at 64 + 64 * n.
    std::size_t end = kFiscalHeadSize;
    for (const auto& record : memory.records) {
        out.le32(record.number);
        out.date(record.time);
        out.u8(record.fiscal ? 1 : 0);
        out.u8(0);
        out.u8(0);
        for (auto amount : record.turnover) {
            out.le32(amount);
        }
        // The total gets eight bytes because four would clip it at 21,474,836.47. The turnover
        // amounts above do stick at that limit.
        out.le64(record.total);
        out.le32(record.receipts);
        end += kDailyRecordSize;
        out.padTo(end);
    }
    return bytes;
}

Bytes logoArea(const Logo& logo) {
    Bytes bytes;
    // There is no head or row count; the height follows from the length divided by 45.
    for (const auto& row : logo.rows()) {
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
    return bytes;
}

std::string hexDigits(const Bytes& bytes, std::size_t offset, std::size_t count) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string digits;
    // With 100 bytes, offset 90 and count 20, end is 100 and 20 digits come back. An offset at or
    // past the end gives an empty string.
    const std::size_t end = std::min(bytes.size(), offset + count);
    for (std::size_t i = offset; i < end; ++i) {
        digits += kHex[bytes[i] >> 4];
        digits += kHex[bytes[i] & 0x0F];
    }
    return digits;
}

const char* memoryLayoutHelp() {
    return R"(Memory areas ("$q"; numbers little-endian, texts zero-padded):
  0 configuration, 640 bytes: "DRVK", layout 1, fiscal flag, logo flag, advert flag;
    nine tax rates (4 bytes each, hundredths of a percent); clock offset from the host
    (4, seconds); receipt counter (4); daily report counter (4); IBFM (16); PIB (16);
    five header lines and seven advert lines (1 flag byte + 40 text bytes each);
    the two display lines (20 each); zeros to the end.
  1 articles, 48 bytes an article in the register's order: name (32), price (4, hundredths),
    tax rate (1), unit (1), two zero bytes, quantity sold (4, thousandths), amount sold
    (4, hundredths) since the last daily report.
  2 fiscal memory: a 64-byte head ("DRVF", fiscal flag, fiscalization year-2000, month, day,
    hour, minute, rate changes (1), a zero byte, IBFM (16), PIB (16), daily report count (4),
    zeros), then 64 bytes a daily report: number (4), year-2000, month, day, hour, minute,
    fiscal flag, two zero bytes, turnover of rates 1..9 (4 each), total (8), receipts (4), zeros.
  3 logo: 45 bytes a row, top row first (a set bit is a black dot); empty without a logo.
A chunk request "$q" area US count US offset TAB (count 1..128, offset inside the area) is
answered with offset US, the number of bytes sent TAB, then two upper-case hex digits a byte;
the last chunk of an area is shorter.)";
}

} // namespace dravlin::sim
