// The receipt total the session follows from the replies, against the register's own subtotal:
// the settling of a spoilt reply trusts it as the total before the line, so it must round as
// the register does and never count a refused line.
#include "ComPort.h"
#include "EcrSession.h"
#include "SimTerminal.h"

#include <gtest/gtest.h>

#include <optional>

using namespace simtest;

namespace {

constexpr int kKnownTotalOnSimPort = 11;

} // namespace

TEST(KnownTotalOnSim, FollowsTheRegistersRoundingAndSkipsRefusedLines) {
    SimProcess sim({});
    ASSERT_FALSE(sim.device().empty()) << sim.output();
    ::setenv("DRAVLIN_COM11", sim.device().c_str(), 1);
    dravlin::ComPort port{dravlin::PortSettings(
        kKnownTotalOnSimPort, 19200, dravlin::port::kEightDataBits, dravlin::port::kNoParity,
        dravlin::port::kOneStopBit, dravlin::port::kNoHandshake, dravlin::port::kDtrOff)};
    ASSERT_TRUE(port.open());
    dravlin::EcrSession session(&port);
    ASSERT_NE(session.logOn(), 0);

    EXPECT_EQ(session.knownTotal(), std::nullopt) << "nothing is known before an opening";
    session.setReceiptDefaults("1", "Pera");
    session.sellLine("Jabuka", 333, 1500, 1, 0); // 4.995 -> 5.00: a half goes up
    EXPECT_EQ(session.knownTotal(), std::optional<std::int64_t>{500});
    session.sellLine("Kruska", 1001, 333, 1, 0); // 3.33333 -> 3.33
    session.sellLine("Kruska", 0, 1000, 1, 0);   // refused: no amount
    EXPECT_EQ(dravlin::processLastStatus(), 60);
    session.voidLine("Jabuka", 333, 500); // -1.665 -> -1.67: a half goes away from zero
    EXPECT_EQ(session.knownTotal(), std::optional<std::int64_t>{666});
    EXPECT_EQ(session.subtotal(), 666);

    EXPECT_TRUE(session.payReceipt(1000, 0, 0));
    EXPECT_EQ(session.knownTotal(), std::nullopt);
    // The register says no receipt is open; the session takes that in.
    EXPECT_EQ(session.subtotal(), 58);
    EXPECT_FALSE(session.receiptOpen());
    ::unsetenv("DRAVLIN_COM11");
}
