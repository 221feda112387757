#include "SimulatedLink.h"

#include "Errors.h"

#include <algorithm>

namespace dravlin::sim {

SimulatedLink::SimulatedLink(dravlin::SessionClock& clock, RegisterSettings settings)
    : clock_(clock), model_(std::move(settings)), line_(model_), end_(line_) {}

SimulatedLink::SimulatedLink(LineEnd& end, dravlin::SessionClock& clock)
    : clock_(clock), model_(RegisterSettings{}), line_(model_), end_(end) {}

bool SimulatedLink::open() {
    forgetUnread();
    open_ = true;
    return true;
}

bool SimulatedLink::close() {
    forgetUnread();
    const bool wasOpen = open_;
    open_ = false;
    return wasOpen;
}

bool SimulatedLink::write(const std::string& text) {
    if (!open_ || end_.hungUp()) {
        throw dravlin::CommError{dravlin::kErrorWriting,
                                 open_ ? "the register hung up" : "link not open"};
    }
    written_ += text;
    end_.receive(text, clock_.nowMs());
    return true;
}

// The reads take what the base has not handed out before asking again, so an endless stream from
// the register comes no faster than the reader takes it.
// What the register sent before it hung up is still there to be read; after it, nothing comes.
std::string SimulatedLink::readAvailable(int waitMs) {
    if (!open_) {
        return {};
    }
    const std::int64_t deadline = clock_.nowMs() + waitMs;
    for (;;) {
        const std::int64_t now = clock_.nowMs();
        if (std::string due = end_.takeDue(now); !due.empty() || end_.hungUp()) {
            received_ += due;
            return due;
        }
        const auto nextDue = end_.nextDueMs();
        if (nextDue && *nextDue <= deadline) {
            clock_.pause(static_cast<int>(std::max<std::int64_t>(*nextDue - now, 0)));
            // Whatever the clock says after the pause, the bytes are due now.
            if (std::string due = end_.takeDue(std::max(clock_.nowMs(), *nextDue)); !due.empty()) {
                return due;
            }
            continue;
        }
        if (!instantTimeouts_ && deadline > now) {
            clock_.pause(static_cast<int>(deadline - now));
        }
        return {};
    }
}

} // namespace dravlin::sim
