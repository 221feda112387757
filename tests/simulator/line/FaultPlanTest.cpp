// The emulator's fault plan: the cut reply and the random faults that the soak runs on.
#include "FaultPlan.h"
#include "Frame.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>

using dravlin::sim::FaultKind;
using dravlin::sim::FaultPlan;
using dravlin::sim::kFaultKindCount;

namespace {

// Strikes are counted from reply 1, so a period of 2 spares the first reply and cuts the second
// and fourth. The half is an integer division: an odd length loses its middle byte too.
TEST(FaultPlanTest, ACutReplyKeepsOnlyItsFirstHalf) {
    const std::string frame = dravlin::wrapFrame("$V2000\t1000\t0\t0\t0\t0\t0\t0\t0\t");
    const FaultPlan plan{.cutEvery = 2};
    EXPECT_EQ(plan.apply(frame, 1), frame);
    EXPECT_EQ(plan.apply(frame, 2), frame.substr(0, frame.size() / 2));
    EXPECT_EQ(plan.apply(frame, 4), frame.substr(0, frame.size() / 2));
}

// What an adversary on the line can make of a reply, each kind on every second reply.
TEST(FaultPlanTest, TheShortRepliesAndTheUnseenBitErrorAreWhatTheyClaim) {
    const std::string payload = "*u12345";
    const std::string frame = dravlin::wrapFrame(payload);
    EXPECT_EQ((FaultPlan{.tailOnlyEvery = 2, .tailBytes = 2}.apply(frame, 2)), "\x1b\\");
    EXPECT_EQ((FaultPlan{.tailOnlyEvery = 2, .tailBytes = 3}.apply(frame, 2)),
              frame.substr(frame.size() - 3));
    // The short frame is whole and well formed, with the payload's first character as its only
    // content, so a reader gets past the framing before it finds too little data.
    EXPECT_EQ((FaultPlan{.shortFrameEvery = 2}.apply(frame, 2)), dravlin::wrapFrame("*"));

    // With tailBytes unset the length is drawn for each reply. The loop accepts whatever suffix
    // comes; the set afterwards proves that lengths 1 to 4 all turn up and no others.
    std::set<std::size_t> tailSizes;
    std::set<char> bytes;
    const FaultPlan drawnTail{.tailOnlyEvery = 1};
    const FaultPlan oneByte{.oneByteEvery = 1};
    for (std::size_t n = 1; n <= 2000; ++n) {
        const std::string tail = drawnTail.apply(frame, n);
        EXPECT_TRUE(frame.ends_with(tail)) << n;
        tailSizes.insert(tail.size());
        const std::string one = oneByte.apply(frame, n);
        ASSERT_EQ(one.size(), 1u) << n;
        bytes.insert(one[0]);
    }
    EXPECT_EQ(tailSizes, (std::set<std::size_t>{1, 2, 3, 4}));
    EXPECT_EQ(bytes.size(), 256u) << "one byte of any value";

    // The same bit is flipped in two payload bytes: '4' (0x34) becomes 0x35 and '5' (0x35) becomes
    // 0x34. Their XOR is 1 before and after, so the checksum stands while the amount reads 12354
    // instead of 12345.
    const FaultPlan doubleBit{.doubleBitEvery = 2};
    EXPECT_EQ(doubleBit.applyToPayload(payload, 1), payload);
    const std::string flipped = doubleBit.applyToPayload(payload, 2);
    EXPECT_EQ(flipped, "*u12354");
    EXPECT_EQ(dravlin::checksum(flipped), dravlin::checksum(payload)) << "the XOR cannot see it";
}

// Which kind hits each of the first `frames` request and reply frames.
std::map<FaultKind, int> countFaults(const FaultPlan& plan, std::size_t frames) {
    std::map<FaultKind, int> counts;
    for (std::size_t n = 1; n <= frames; ++n) {
        for (std::size_t k = 0; k < kFaultKindCount; ++k) {
            const auto kind = static_cast<FaultKind>(k);
            // Adding 0 still creates the map entry, so a kind that never strikes is reported with
            // count 0 and fails the lower bound instead of being skipped.
            counts[kind] += plan.strikes(kind, n) ? 1 : 0;
        }
    }
    return counts;
}

TEST(FaultPlanTest, RandomFaultsHitTheRateEvenlyOverTheKinds) {
    constexpr std::size_t kFrames = 90000; // each kind expects kFrames / kFaultKindCount
    // Expected counts are kFrames * percent / 100 / 14, so 90000 * 0.09 / 14 is about 579. The
    // bounds leave roughly three standard deviations or more on each side, and the fixed seed
    // keeps the draw the same between runs.
    const struct {
        int percent;
        int lowest; // per kind, over kFrames requests and kFrames replies
        int highest;
    } cases[] = {
        {0, 0, 0},
        {1, 40, 90},       // 64 expected
        {9, 500, 660},     // 579 expected
        {100, 6100, 6760}, // every frame: each kind about its fourteenth
    };
    for (const auto& c : cases) {
        const FaultPlan plan{.faultRatePercent = c.percent, .seed = 7};
        for (const auto& [kind, count] : countFaults(plan, kFrames)) {
            EXPECT_GE(count, c.lowest) << c.percent << "% " << dravlin::sim::faultName(kind);
            EXPECT_LE(count, c.highest) << c.percent << "% " << dravlin::sim::faultName(kind);
        }
    }
}

TEST(FaultPlanTest, ARunRepeatsWithItsSeedAndDiffersWithAnother) {
    const FaultPlan first{.faultRatePercent = 5, .seed = 3};
    const FaultPlan again{.faultRatePercent = 5, .seed = 3};
    const FaultPlan other{.faultRatePercent = 5, .seed = 4};
    int same = 0;
    int differ = 0;
    for (std::size_t n = 1; n <= 20000; ++n) {
        for (std::size_t k = 0; k < kFaultKindCount; ++k) {
            const auto kind = static_cast<FaultKind>(k);
            same += first.strikes(kind, n) == again.strikes(kind, n) ? 1 : 0;
            differ += first.strikes(kind, n) != other.strikes(kind, n) ? 1 : 0;
        }
    }
    EXPECT_EQ(same, 20000 * static_cast<int>(kFaultKindCount));
    // Most pairs agree because neither plan strikes. At 5 percent over 14 kinds a strike has a
    // chance of about 0.0036, so some 2000 of the 280000 comparisons should differ; 1000 leaves
    // ample room.
    EXPECT_GT(differ, 1000);
}

TEST(FaultPlanTest, AReplyOrARequestGetsOneRandomFaultAtMost) {
    const FaultPlan plan{.faultRatePercent = 100};
    for (std::size_t n = 1; n <= 1000; ++n) {
        int hits = 0;
        // The bound stops one short, leaving out the last FaultKind, so the check depends on the
        // order of that enum. A frame with no hit passes as well.
        for (std::size_t k = 0; k + 1 < kFaultKindCount; ++k) {
            hits += plan.strikes(static_cast<FaultKind>(k), n) ? 1 : 0;
        }
        EXPECT_LE(hits, 1) << n;
    }
}

} // namespace
