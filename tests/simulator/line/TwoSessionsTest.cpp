// Two registers driven from two threads at once, one refusing every request and one accepting
// every request: each session decides by its own register's verdict, never by the other's.
#include "EcrSession.h"
#include "FakeClock.h"
#include "SimulatedLink.h"
#include "StatusCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using dravlin::EcrSession;
using dravlin::sim::SimulatedLink;

namespace {

constexpr int kRounds = 2000;

struct Register {
    Register() {
        link.setInstantTimeouts(true);
        link.open();
    }
    FakeClock clock;
    SimulatedLink link{clock};
    EcrSession session{&link, clock};
    int wrong = 0;
};

TEST(TwoSessionsTest, EachSessionKeepsItsOwnRegistersVerdict) {
    Register refusing;
    Register accepting;
    ASSERT_NE(refusing.session.logOn(), 0);
    ASSERT_NE(accepting.session.logOn(), 0);
    // No receipt is open: a void is refused with 58 every time.
    std::thread refusals([&] {
        for (int i = 0; i < kRounds; ++i) {
            refusing.session.voidLine("Hleb", 100, 1000);
            refusing.wrong +=
                refusing.session.lastStatus() == dravlin::status::kNoTransaction ? 0 : 1;
        }
    });
    std::thread acceptances([&] {
        for (int i = 0; i < kRounds; ++i) {
            accepting.session.readClock();
            accepting.wrong += accepting.session.lastStatus() == 0 ? 0 : 1;
        }
    });
    refusals.join();
    acceptances.join();
    EXPECT_EQ(refusing.wrong, 0);
    EXPECT_EQ(accepting.wrong, 0);
    // Every round went to its register and back.
    for (const Register* r : {&refusing, &accepting}) {
        EXPECT_EQ(std::count(r->link.written().begin(), r->link.written().end(), '\x1b'),
                  2 * kRounds);
    }
}

} // namespace
