#pragma once

#include "FrameScanner.h"
#include "LineEnd.h"
#include "LineEvent.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace dravlin::sim {

// The register's side of a recorded line. Each request frame that matches the recorded one gets
// the bytes that answered it, with their recorded delays. ENQ polls are matched loosely, as
// their number follows the timing: one more or fewer than recorded changes nothing. The first
// request that differs is reported with where it differs; from then on every frame is answered
// with one that breaks the echo rules, which the tester reads as a sync error.
class ReplayLine final : public LineEnd {
public:
    using Report = std::function<void(const std::string&)>;

    // lineNumbers: where each event stands in the transcript, for the report.
    ReplayLine(const std::vector<dravlin::LineEvent>& events, const std::vector<int>& lineNumbers,
               Report report);

    void receive(const std::string& bytes, std::int64_t nowMs) override;
    std::string takeDue(std::int64_t nowMs) override;
    std::optional<std::int64_t> nextDueMs() const override;

    std::size_t requestsMatched() const { return matched_; }
    bool diverged() const { return diverged_; }

    // What a diverged replay answers to every frame.
    static const std::string& syncErrorFrame();

private:
    // One write of the tester's in the transcript and what answered it.
    struct Step {
        std::string bytes;
        int line = 0;
        std::vector<std::pair<std::int64_t, std::string>> answers; // delay after the write
    };

    void takeFrame(const std::string& frame, std::int64_t nowMs);
    void takePoll(std::int64_t nowMs);
    void schedule(const Step& step, std::int64_t nowMs);
    void diverge(const std::string& why);
    void reportCleanWhenDone();
    std::size_t nextFrameStep() const;

    std::vector<Step> steps_;
    std::size_t cursor_ = 0;
    std::size_t frames_ = 0;
    std::size_t matched_ = 0;
    FrameScanner scanner_;
    std::multimap<std::int64_t, std::string> due_;
    std::string lastState_;
    bool diverged_ = false;
    bool reportedClean_ = false;
    Report report_;
};

} // namespace dravlin::sim
