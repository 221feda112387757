#pragma once

#include <cstdint>

namespace dravlin {

// The one seam for the session's pauses and its sense of elapsed time, so that tests can run the
// ENQ polling in virtual time.
class SessionClock {
public:
    virtual ~SessionClock() = default;
    virtual std::int64_t nowMs() = 0;
    virtual void pause(int ms) = 0;
};

// Monotonic time and real sleeps.
class RealClock final : public SessionClock {
public:
    std::int64_t nowMs() override;
    void pause(int ms) override;
};

SessionClock& realClock();

} // namespace dravlin
