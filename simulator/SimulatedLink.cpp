/*
 * Plays the port's part in memory: written text goes straight to the register's line, and replies
 * come back when the session clock says they are due. Both kinds of read go through readOne, which
 * takes a byte from incoming_, pauses the clock until more are due, or gives up at its deadline.
 */
#include "SimulatedLink.h"

#include "Errors.h"
#include "Text.h"

#include <algorithm>

namespace dravlin::sim {

SimulatedLink::SimulatedLink(dravlin::SessionClock& clock, RegisterSettings settings)
    : clock_(clock), model_(std::move(settings)), line_(model_) {}

bool SimulatedLink::open() {
    open_ = true;
    return true;
}

bool SimulatedLink::close() {
    const bool wasOpen = open_;
    open_ = false;
    return wasOpen;
}

bool SimulatedLink::write(const std::string& text) {
    if (!open_ || line_.hungUp()) {
        throw dravlin::CommError{dravlin::kErrorWriting};
    }
    written_ += text;
    line_.receive(text, clock_.nowMs());
    return true;
}

std::string SimulatedLink::readUntil(const std::string& terminator, int timeoutMs) {
    // An empty terminator becomes NUL, which no byte from readOne can equal.
    const std::string got = gatherUntil(terminator.empty() ? '\0' : terminator[0],
                                        [this, timeoutMs] { return readOne(timeoutMs); });
    notifyReceived(got);
    return got;
}

std::string SimulatedLink::readCount(int count, int timeoutMs) {
    const std::string got = gatherCount(count, [this, timeoutMs] { return readOne(timeoutMs); });
    notifyReceived(got);
    return got;
}

bool SimulatedLink::setReadTimeout(int) {
    return true;
}

// Only when everything collected before has been read: an endless stream from the register must
// come no faster than the reader takes it.
void SimulatedLink::collect() {
    if (!incoming_.empty()) {
        return;
    }
    for (char c : line_.takeDue(clock_.nowMs())) {
        incoming_.push_back(c);
    }
}

std::string SimulatedLink::readOne(int timeoutMs) {
    if (!open_) {
        return {};
    }
    // With a time-out of 500 at time 1000 the deadline is 1500; an XOFF read at 1400 moves it to
    // 1900.
    std::int64_t deadline = clock_.nowMs() + timeoutMs;
    for (;;) {
        collect();
        if (!incoming_.empty()) {
            const char c = incoming_.front();
            incoming_.pop_front();
            if (c == dravlin::ctl::XON || c == dravlin::ctl::XOFF) {
                // The next byte gets its own full time-out, as on the port.
                deadline = clock_.nowMs() + timeoutMs;
                continue;
            }
            // A NUL byte gives the same empty string as a time-out.
            return c == '\0' ? std::string() : std::string(1, c);
        }
        const std::int64_t now = clock_.nowMs();
        const auto due = line_.nextDueMs();
        // Bytes due exactly at the deadline still count; later ones stay on the line for a later
        // read.
        if (due && *due <= deadline) {
            clock_.pause(static_cast<int>(std::max<std::int64_t>(*due - now, 0)));
            // Whatever the clock says after the pause, the bytes are due now.
            for (char c : line_.takeDue(std::max(clock_.nowMs(), *due))) {
                incoming_.push_back(c);
            }
            continue;
        }
        // Unless time-outs are instant, the clock still spends the remaining wait, as a real read
        // would.
        if (!instantTimeouts_ && deadline > now) {
            clock_.pause(static_cast<int>(deadline - now));
        }
        return {};
    }
}

} // namespace dravlin::sim
