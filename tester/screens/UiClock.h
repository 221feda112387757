#pragma once

#include "SessionClock.h"

// The session's clock in the tester: real time, but a pause inside an exchange (the register
// answering "busy" while it prints a report) lets the windows repaint, so a long report never
// looks like a hung program. Input waits for the exchange to end: no other command can start
// in the middle of this one.
class UiClock final : public dravlin::SessionClock {
public:
    std::int64_t nowMs() override;
    void pause(int ms) override;
};

dravlin::SessionClock& uiClock();
