#pragma once

#include "FaultPlan.h"
#include "FrameReader.h"
#include "LineEnd.h"
#include "RegisterModel.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace dravlin::sim {

// The register's end of the serial line, without any device behind it: bytes from the tester go
// in with the time they arrived, bytes for the tester come out when they are due. Both the
// in-process link and the pseudo-terminal front end drive the model through it, so they behave
// the same.
//
// ENQ is answered at once with a state byte: kBusyByte while a report is being printed, kReadyByte
// otherwise. A report's reply frame is sent by itself when the printing ends; requests that come in
// meanwhile wait their turn and are answered afterwards, in order. A request frame with wrong
// checksum digits is answered with status 2.
class RegisterLine final : public LineEnd {
public:
    static constexpr char kReadyByte = 0x41;
    static constexpr char kBusyByte = static_cast<char>(0xC1);
    // While the endless fault runs, each takeDue hands this many bytes of it. Nothing in them ends
    // or starts a frame, nor is dropped or skipped by the tester's reader.
    static constexpr std::size_t kBabbleChunk = 64;

    explicit RegisterLine(RegisterModel& model, FaultPlan faults = {});

    void receive(const std::string& bytes, std::int64_t nowMs) override;
    // Everything due by nowMs, in order.
    std::string takeDue(std::int64_t nowMs) override;
    // When the next bytes will fall due without anything arriving (the end of a busy period); 0,
    // at once, while the endless fault runs.
    std::optional<std::int64_t> nextDueMs() const override;
    // The endless fault runs: every takeDue brings more, so a front end hands them out only as
    // fast as the tester takes them. Anything the tester sends ends it.
    bool babbling() const override { return babbling_ && !hungUp_; }

    bool busy(std::int64_t nowMs) const { return heldReply_ && nowMs < busyUntilMs_; }
    // After the last reply the hang-up fault allows; nothing more is heard or sent.
    bool hungUp() const override { return hungUp_; }
    std::size_t repliesSent() const { return repliesSent_; }
    // Request frames heard, lost ones included.
    std::size_t requestsHeard() const { return requestsHeard_; }

    RegisterModel& model() { return model_; }
    FaultPlan& faults() { return faults_; }

private:
    void settle(std::int64_t nowMs);
    void process(const std::string& frame, std::int64_t nowMs);
    void send(const std::string& payload);
    // The power cycle: the register and its line input start afresh; nothing heard before it is
    // answered.
    void restart();

    RegisterModel& model_;
    FaultPlan faults_;
    FrameReader reader_;
    std::string out_;
    std::optional<std::string> heldReply_;
    std::int64_t busyUntilMs_ = 0;
    std::deque<std::string> waiting_;
    std::size_t repliesSent_ = 0;
    std::size_t requestsHeard_ = 0;
    std::string lateTail_;
    std::size_t babbled_ = 0;
    bool babbling_ = false;
    bool hungUp_ = false;
    // Set by a restart while a batch of input is being handled: the rest of it went unheard.
    bool restarted_ = false;
};

} // namespace dravlin::sim
