#pragma once

#include "SessionClock.h"

// Virtual time: pauses and timed-out reads advance it, nothing sleeps.
class FakeClock final : public dravlin::SessionClock {
public:
    std::int64_t nowMs() override { return now; }
    void pause(int ms) override {
        now += ms;
        paused += ms;
    }
    std::int64_t now = 0;
    std::int64_t paused = 0;
};
