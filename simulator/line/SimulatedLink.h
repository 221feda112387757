#pragma once

#include "FaultPlan.h"
#include "LineEnd.h"
#include "RegisterLine.h"
#include "RegisterModel.h"
#include "SerialLink.h"
#include "SessionClock.h"

#include <string>

namespace dravlin::sim {

// A serial link with the virtual register on its other end, in the same process:
//
//     dravlin::sim::SimulatedLink link;
//     link.open();
//     dravlin::EcrSession session(&link);
//
// Frames written to it go to the register model; its replies and state bytes come back through
// the reads under the rules every link shares (see SerialLink). After the hang-up fault the device
// is lost, as an unplugged adapter: reads raise CommError 9 and writes CommError 8.
//
// Time is the given clock's: waiting for a byte pauses the clock (a real sleep on the real clock,
// an instant step on a virtual one), so a report's busy period can pass in virtual time when the
// session and the link share a fake clock.
class SimulatedLink final : public dravlin::SerialLink {
public:
    explicit SimulatedLink(dravlin::SessionClock& clock = dravlin::realClock(),
                           RegisterSettings settings = {});
    // Serves another line end than its own register (a replayed transcript, a test's bytes); the
    // register model then stands by unused.
    SimulatedLink(LineEnd& end, dravlin::SessionClock& clock);

    SimulatedLink(const SimulatedLink&) = delete;
    SimulatedLink& operator=(const SimulatedLink&) = delete;

    bool open() override;
    bool close() override;
    // @throws CommError 8 when the link is closed or the line has hung up
    bool write(const std::string& text) override;
    // After the hang-up fault, as a port whose device went away.
    bool deviceLost() const override { return open_ && end_.hungUp(); }

    bool isOpen() const { return open_; }
    RegisterModel& model() { return model_; }
    FaultPlan& faults() { return line_.faults(); }
    RegisterLine& line() { return line_; }
    // Every byte written to the link so far, for tests that look at the line.
    const std::string& written() const { return written_; }
    // Every byte the register sent that has reached the reading side so far.
    const std::string& received() const { return received_; }

    // With this on, a read that would only wait for nothing returns at once instead of letting the
    // time-out pass on the clock. Bytes still in the making (a busy period) are waited for.
    void setInstantTimeouts(bool on) { instantTimeouts_ = on; }

protected:
    std::string readAvailable(int waitMs) override;
    std::string lossDetail() const override { return "the register hung up"; }

private:
    dravlin::SessionClock& clock_;
    RegisterModel model_;
    RegisterLine line_;
    LineEnd& end_;
    std::string written_;
    std::string received_;
    bool open_ = false;
    bool instantTimeouts_ = false;
};

} // namespace dravlin::sim
