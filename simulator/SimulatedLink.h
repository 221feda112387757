#pragma once

#include "FaultPlan.h"
#include "RegisterLine.h"
#include "RegisterModel.h"
#include "SerialLink.h"
#include "SessionClock.h"

#include <deque>
#include <string>

namespace dravlin::sim {

// A serial link with the virtual register on its other end, in the same process:
//
//     dravlin::sim::SimulatedLink link;
//     link.open();
//     dravlin::EcrSession session(&link);
//
// Frames written to it go to the register model; its replies and state bytes come back through
// the reads with the port's own rules: a read ends when a byte is later than the time-out, XON and
// XOFF are dropped, a NUL ends the read, and the receive hook sees every read, empty ones too.
//
// Time is the given clock's: waiting for a byte pauses the clock (a real sleep on the real clock,
// an instant step on a virtual one), so a report's busy period can pass in virtual time when the
// session and the link share a fake clock.
class SimulatedLink final : public dravlin::SerialLink {
public:
    explicit SimulatedLink(dravlin::SessionClock& clock = dravlin::realClock(),
                           RegisterSettings settings = {});

    SimulatedLink(const SimulatedLink&) = delete;
    SimulatedLink& operator=(const SimulatedLink&) = delete;

    bool open() override;
    bool close() override;
    // @throws CommError 8 when the link is closed or the line has hung up
    bool write(const std::string& text) override;
    std::string readUntil(const std::string& terminator, int timeoutMs) override;
    std::string readCount(int count, int timeoutMs) override;
    bool setReadTimeout(int timeoutMs) override;
    // After the hang-up fault, as a port whose device went away.
    bool deviceLost() const override { return open_ && line_.hungUp(); }

    bool isOpen() const { return open_; }
    RegisterModel& model() { return model_; }
    FaultPlan& faults() { return line_.faults(); }
    RegisterLine& line() { return line_; }
    // Every byte written to the link so far, for tests that look at the line.
    const std::string& written() const { return written_; }

    // With this on, a read that would only wait for nothing returns at once instead of letting the
    // time-out pass on the clock. Bytes still in the making (a busy period) are waited for.
    void setInstantTimeouts(bool on) { instantTimeouts_ = on; }

private:
    // One byte, or empty when none came in time (also for NUL); XON and XOFF are skipped.
    std::string readOne(int timeoutMs);
    void collect();

    dravlin::SessionClock& clock_;
    RegisterModel model_;
    RegisterLine line_;
    std::deque<char> incoming_;
    std::string written_;
    bool open_ = false;
    bool instantTimeouts_ = false;
};

} // namespace dravlin::sim
