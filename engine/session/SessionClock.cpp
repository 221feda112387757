/*
 * Measures time on a clock that changes to the system date cannot move, skips pauses of zero or
 * less, and shares one instance process-wide.
 */
#include "SessionClock.h"

#include <chrono>
#include <thread>

namespace dravlin {

std::int64_t RealClock::nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void RealClock::pause(int ms) {
    if (ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

SessionClock& realClock() {
    static RealClock clock;
    return clock;
}

} // namespace dravlin
