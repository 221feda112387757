// Reading a register memory area in chunks: the requests, the progress and the bytes.
#include "Errors.h"
#include "ScriptedRegister.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

using namespace testkit;
using dravlin::DeviceCommands;

namespace {

// Two upper-case digits per byte, high half first, so 0xAB becomes "AB".
std::string hexOf(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

// A register whose area reports `reported` as its size and holds `memory`; a chunk answer echoes
// count and offset and carries up to 128 bytes, fewer where the memory ends. `chunk` replaces the
// digits of every chunk answer when set.
struct MemoryRegister {
    // Kept apart from memory.size() so that a test can report a size that is malformed, absurd or
    // smaller than what the area sends.
    std::string reported;
    std::vector<std::uint8_t> memory;
    // A plain function pointer takes only lambdas without captures; a test that needs its own data
    // in the answer has to reach it through a static.
    std::string (*chunk)(const std::string& request) = nullptr;

    // Tells the two requests apart by what is left after the area number: "$q2" and US asks for
    // the size, while "$q2", US, "128", US, "256", TAB asks for the chunk at 256.
    std::string reply(const std::string& request) const {
        std::string params = request.substr(2);
        dravlin::popField(params, '\x1F'); // area
        if (params.empty()) {
            return accepted(request, reported + US);
        }
        const std::string count = dravlin::popField(params, '\x1F');
        const std::string offsetText = dravlin::popField(params, '\t');
        if (chunk) {
            return chunk(request);
        }
        const std::size_t offset = std::stoul(offsetText);
        // With 1000 bytes held, offset 896 ends at 1000 and gives 104 bytes. The offset must not
        // lie past the end of memory, or the range below would run backwards.
        const std::size_t end = std::min(memory.size(), offset + 128);
        const std::vector<std::uint8_t> piece(memory.begin() + static_cast<long>(offset),
                                              memory.begin() + static_cast<long>(end));
        return accepted(request, count + US + offsetText + TAB + hexOf(piece));
    }
};

// The area is captured by reference, so it must outlive every request made through reg.
void serve(ScriptedRegister& reg, const MemoryRegister& area) {
    reg.answer = [&area](const std::string& request) { return area.reply(request); };
}

std::vector<std::uint8_t> pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The values repeat only after 256 bytes, so neighbouring chunks differ (offset 0 starts
        // with 3, offset 128 with 131) and a chunk put in its neighbour's place shows. A shorter
        // pattern is the beginning of a longer one.
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    return bytes;
}

TEST(ReadMemoryArea, ThousandBytesInEightChunks) {
    ScriptedRegister reg;
    // The register sends whole chunks, also past the end of the area.
    const MemoryRegister area{"1000", pattern(1024)};
    serve(reg, area);
    std::int32_t size = 0;
    const std::vector<std::uint8_t> buffer = reg.session.readMemoryArea(2, size);

    EXPECT_EQ(size, 1000);
    std::vector<std::string> expected{"$q2" + US};
    for (int offset = 0; offset <= 896; offset += 128) {
        expected.push_back("$q2" + US + "128" + US + std::to_string(offset) + TAB);
    }
    EXPECT_EQ(reg.requests, expected);
    // After the -1 at the start, each chunk reports the percentage of its own offset once its
    // answer is in: offset 128 gives 128 / 10 = 12, offset 896 gives 89. The 100 comes after the
    // last chunk.
    EXPECT_EQ(reg.progress, (std::vector<int>{-1, 0, 12, 25, 38, 51, 64, 76, 89, 100}));
    EXPECT_EQ(buffer, pattern(1000)); // the last chunk filled only its 104 bytes
}

TEST(ReadMemoryArea, ChunkDigitsOfEitherCaseAndOthersAsZero) {
    // Each digit is judged alone: in "7G" the 7 still counts as the high half and gives 0x70, and
    // in "-1" the minus is a zero digit, not a sign.
    const struct {
        std::string digits;
        std::uint8_t byte;
    } cases[] = {{"0F", 0x0F}, {"a0", 0xA0}, {"7G", 0x70}, {"ff", 0xFF}, {"G7", 0x07},
                 {"9A", 0x9A}, {"  ", 0x00}, {"-1", 0x01}, {"Bc", 0xBC}};
    // Static so that the lambda without captures below can read it, and cleared because it keeps
    // its contents if the test runs again in the same process.
    static std::string digits;
    digits.clear();
    std::vector<std::uint8_t> expected;
    for (const auto& c : cases) {
        digits += c.digits;
        expected.push_back(c.byte);
    }
    ScriptedRegister reg;
    MemoryRegister area{std::to_string(expected.size()), {}};
    area.chunk = [](const std::string& request) {
        return accepted(request, "128" + US + "0" + TAB + digits);
    };
    serve(reg, area);
    std::int32_t size = 0;
    EXPECT_EQ(reg.session.readMemoryArea(0, size), expected);
}

struct ShortChunkCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    std::string name;
    std::string (*chunk)(const std::string& request);
    std::vector<std::uint8_t> bytes; // the whole 8-byte area
};

void PrintTo(const ShortChunkCase& c, std::ostream* out) {
    *out << c.name;
}

class ShortChunk : public ::testing::TestWithParam<ShortChunkCase> {};

// Only digit pairs that arrived become bytes; the rest of the area stays 0.
TEST_P(ShortChunk, FillsOnlyWhatArrived) {
    ScriptedRegister reg;
    // Eight bytes fit in one chunk, so a fixed answer for offset 0 is enough for each case.
    MemoryRegister area{"8", {}};
    area.chunk = GetParam().chunk;
    serve(reg, area);
    std::int32_t size = 0;
    EXPECT_EQ(reg.session.readMemoryArea(1, size), GetParam().bytes);
    // A refused chunk also gets here: it leaves its bytes 0 and the read still runs to its end.
    EXPECT_EQ(reg.progress.back(), 100);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ShortChunk,
    ::testing::Values(
        ShortChunkCase{
            "TwoBytes",
            [](const std::string& r) { return accepted(r, "128" + US + "0" + TAB + "0102"); },
            {1, 2, 0, 0, 0, 0, 0, 0}},
        ShortChunkCase{
            "OddDigitCount",
            [](const std::string& r) { return accepted(r, "128" + US + "0" + TAB + "ABC"); },
            {0xAB, 0, 0, 0, 0, 0, 0, 0}},
        ShortChunkCase{"NoDigits",
                       [](const std::string& r) { return accepted(r, "128" + US + "0" + TAB); },
                       {0, 0, 0, 0, 0, 0, 0, 0}},
        ShortChunkCase{"MoreThanTheArea",
                       [](const std::string& r) {
                           // 256 digits are 128 bytes, of which only the first eight may be
                           // written to the buffer.
                           return accepted(r, "128" + US + "0" + TAB + std::string(256, 'E'));
                       },
                       {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        ShortChunkCase{"Refusal",
                       [](const std::string& r) { return refused(r, 4); },
                       {0, 0, 0, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return info.param.name; });

// A chunk answer that breaks the echo rules is not a chunk of zeros: the read stops there.
TEST(ReadMemoryArea, AChunkReplyNotUnderstoodEndsTheRead) {
    ScriptedRegister reg;
    MemoryRegister area{"300", {}};
    area.chunk = [](const std::string&) { return std::string{"$q"}; };
    serve(reg, area);
    std::int32_t size = 0;
    try {
        reg.session.readMemoryArea(0, size);
        ADD_FAILURE() << "the read returned";
    } catch (const dravlin::CommError& error) {
        EXPECT_EQ(error.code, dravlin::kErrorSync);
    }
    EXPECT_EQ(reg.requests.size(), 2u); // the size, then the first chunk
    // A percentage follows a chunk that was understood, so not even the 0 of the first chunk is
    // reported.
    EXPECT_EQ(reg.progress, std::vector<int>{-1});
}

struct ProgressCase {
    std::int32_t size;
    std::vector<int> progress;
};

void PrintTo(const ProgressCase& c, std::ostream* out) {
    *out << c.size << " bytes";
}

class MemoryProgress : public ::testing::TestWithParam<ProgressCase> {};

// Percentages stay below 100 until the read has ended, and small areas divide by nothing.
TEST_P(MemoryProgress, ReportsAPercentagePerChunk) {
    ScriptedRegister reg;
    const MemoryRegister area{std::to_string(GetParam().size), pattern(GetParam().size)};
    serve(reg, area);
    std::int32_t size = 0;
    EXPECT_EQ(reg.session.readMemoryArea(0, size), pattern(GetParam().size));
    EXPECT_EQ(reg.progress, GetParam().progress);
}

// One percent is the size divided by 100, rounded down. At 199 bytes that is 1, and offset 128
// would give 128, held at 99; at 200 it is 2 and gives 64. At 1280 it is 12, so the offsets 128
// and 1152 give 10 and 96. Below 100 bytes it would be 0, which must not become a divisor.
INSTANTIATE_TEST_SUITE_P(
    Sizes, MemoryProgress,
    ::testing::Values(ProgressCase{1, {-1, 0, 100}}, ProgressCase{99, {-1, 0, 100}},
                      ProgressCase{100, {-1, 0, 100}}, ProgressCase{129, {-1, 0, 99, 100}},
                      ProgressCase{199, {-1, 0, 99, 100}}, ProgressCase{200, {-1, 0, 64, 100}},
                      ProgressCase{1280, {-1, 0, 10, 21, 32, 42, 53, 64, 74, 85, 96, 100}}),
    [](const auto& info) { return "Bytes" + std::to_string(info.param.size); });

TEST(MemoryProgressEdge, NoEarlyHundredWhenAChunkLandsOnIt) {
    // 3250 bytes: the chunk at offset 3200 would read as 100 % with one chunk still to come.
    ScriptedRegister reg;
    const MemoryRegister area{"3250", pattern(3250)};
    serve(reg, area);
    std::int32_t size = 0;
    reg.session.readMemoryArea(0, size);
    // 26 chunks of 128 bytes cover 3250, and the -1 and the final 100 are added to them. One
    // percent is 32 bytes here, so offset 3200 comes to exactly 100.
    ASSERT_EQ(reg.progress.size(), 26u + 2u);
    EXPECT_EQ(reg.progress.front(), -1);
    EXPECT_EQ(reg.progress.back(), 100);
    // Leaves out the first and last entries; entry i belongs to chunk i - 1.
    for (std::size_t i = 1; i + 1 < reg.progress.size(); ++i) {
        EXPECT_LT(reg.progress[i], 100) << "chunk " << i - 1;
        EXPECT_LE(reg.progress[i - 1], reg.progress[i]);
    }
}

struct SizeCase {
    std::string reported;
    std::int32_t size;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << "size \"" << c.reported << '"';
}

class NothingToRead : public ::testing::TestWithParam<SizeCase> {};

TEST_P(NothingToRead, SendsNoChunkAndGivesAnEmptyBuffer) {
    ScriptedRegister reg;
    const MemoryRegister area{GetParam().reported, {}};
    serve(reg, area);
    // A value that no case expects, so the check below proves that size is written even when there
    // is nothing to read.
    std::int32_t size = 12345;
    EXPECT_TRUE(reg.session.readMemoryArea(0, size).empty());
    EXPECT_EQ(size, GetParam().size);
    EXPECT_EQ(reg.requests.size(), 1u);
    EXPECT_EQ(reg.progress, (std::vector<int>{-1, 100}));
}

// A negative size is handed on as reported, one below the 32-bit range stops at INT32_MIN, and an
// empty text counts as 0.
INSTANTIATE_TEST_SUITE_P(Sizes, NothingToRead,
                         ::testing::Values(SizeCase{"0", 0}, SizeCase{"-5", -5},
                                           SizeCase{"-99999999999", INT32_MIN}, SizeCase{"", 0}));

class AbsurdSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(AbsurdSize, IsASyncErrorBeforeAnyChunk) {
    ScriptedRegister reg;
    const MemoryRegister area{GetParam().reported, {}};
    serve(reg, area);
    std::int32_t size = 0;
    try {
        reg.session.readMemoryArea(0, size);
        ADD_FAILURE() << "no exception";
    } catch (const dravlin::CommError& e) {
        EXPECT_EQ(e.code, dravlin::kErrorSync);
    }
    // The size is handed out before the limit is checked, so the caller has it despite the
    // exception.
    EXPECT_EQ(size, GetParam().size);
    EXPECT_EQ(reg.requests.size(), 1u);
    // Not even the -1 is reported, as the limit is checked before progress begins.
    EXPECT_TRUE(reg.progress.empty());
}

// The first case is the smallest size refused. A number too large for 32 bits stops at INT32_MAX
// and so stays above the limit.
INSTANTIATE_TEST_SUITE_P(
    Sizes, AbsurdSize,
    ::testing::Values(SizeCase{std::to_string(DeviceCommands::kMaxMemoryAreaBytes + 1),
                               DeviceCommands::kMaxMemoryAreaBytes + 1},
                      SizeCase{"2147483647", INT32_MAX}, SizeCase{"99999999999", INT32_MAX}));

TEST(ReadMemoryAreaFailure, LineFailureInAChunkEndsWithoutTheFinalProgress) {
    ScriptedRegister reg;
    const MemoryRegister area{"1000", pattern(1000)};
    serve(reg, area);
    // The size answer counts as 0, so this is the chunk at offset 256.
    reg.garbledReply = 3; // the third chunk
    std::int32_t size = 0;
    EXPECT_THROW(reg.session.readMemoryArea(0, size), dravlin::CommError);
    // The two chunks that arrived gave 0 and 12; neither the 25 of the failed one nor a closing
    // 100 may follow.
    EXPECT_EQ(reg.progress, (std::vector<int>{-1, 0, 12}));
    EXPECT_EQ(reg.requests.size(), 4u);
}

} // namespace
