/*
 * Plays a recorded transcript back as the register's side of the line. The constructor groups the
 * events into steps, each one a write and the answers that followed it, and cursor_ marks the next
 * step to use. Incoming frames must equal the next recorded frame; polls take a recorded poll if
 * one comes before that frame. Matched answers wait in due_, ordered by time, until takeDue
 * collects them. Once diverged_ is set it stays set, and the transcript is no longer followed.
 */
#include "ReplayLine.h"

#include "Frame.h"
#include "Text.h"
#include "Transcript.h"

#include <cstdio>

namespace dravlin::sim {

namespace {

constexpr char kReady = 0x41;
constexpr char kBusy = static_cast<char>(0xC1);

bool isFrame(const std::string& bytes) {
    return bytes.size() >= 2 && bytes[0] == ctl::ESC && bytes[1] == ctl::P;
}

bool isPoll(const std::string& bytes) {
    return bytes.size() == 1 && bytes[0] == ctl::ENQ;
}

} // namespace

const std::string& ReplayLine::syncErrorFrame() {
    // No prefix of the protocol: the echo rules fail whatever was asked.
    static const std::string frame = wrapFrame("??");
    return frame;
}

// Events received before the first write belong to no step and are dropped. A missing line number
// becomes 0.
ReplayLine::ReplayLine(const std::vector<dravlin::LineEvent>& events,
                       const std::vector<int>& lineNumbers, Report report)
    : report_(std::move(report)) {
    std::int64_t writtenMs = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const dravlin::LineEvent& event = events[i];
        if (event.direction == LineDirection::Sent) {
            writtenMs = event.ms;
            steps_.push_back({event.bytes, i < lineNumbers.size() ? lineNumbers[i] : 0, {}});
            if (isFrame(event.bytes)) {
                ++frames_;
                // What the register took of the write (a backslash inside ends the frame there),
                // as the tester's write will be taken again.
                const auto pieces = FrameScanner{}.feed(event.bytes);
                if (!pieces.empty() && pieces.front().kind == FrameScanner::Kind::Frame) {
                    steps_.back().bytes = pieces.front().bytes;
                }
            }
        } else if (!steps_.empty()) {
            // The delay counts from the latest write: sent at 1000 and answered at 1120 gives 120.
            // An answer stamped earlier than its write gets 0.
            steps_.back().answers.emplace_back(std::max<std::int64_t>(event.ms - writtenMs, 0),
                                               event.bytes);
        }
    }
}

void ReplayLine::receive(const std::string& bytes, std::int64_t nowMs) {
    for (const FrameScanner::Piece& piece : scanner_.feed(bytes)) {
        switch (piece.kind) {
        case FrameScanner::Kind::Frame:
            takeFrame(piece.bytes, nowMs);
            break;
        case FrameScanner::Kind::Stray:
            for (const char c : piece.bytes) {
                if (c == ctl::ENQ) {
                    takePoll(nowMs);
                }
            }
            break;
        case FrameScanner::Kind::Cut:
            break;
        }
    }
}

void ReplayLine::takeFrame(const std::string& frame, std::int64_t nowMs) {
    // Counted from 1 for the report: with two requests matched, this is request 3.
    const std::size_t number = matched_ + 1;
    if (diverged_) {
        due_.emplace(nowMs, syncErrorFrame());
        return;
    }
    const std::size_t index = nextFrameStep();
    if (index == steps_.size()) {
        diverge("request " + std::to_string(number) + " comes after the end of the transcript");
        due_.emplace(nowMs, syncErrorFrame());
        return;
    }
    const Step& step = steps_[index];
    if (frame != step.bytes) {
        // The step stays unmatched and cursor_ stays put; diverge makes later frames take the
        // early return above.
        const ByteDifference where = firstDifference(step.bytes, frame);
        diverge(differsFromTranscript(number, step.bytes.substr(2, 2), step.line, where.at + 1,
                                      where.expected, where.received));
        due_.emplace(nowMs, syncErrorFrame());
        return;
    }
    ++matched_;
    // Steps between the old cursor and this frame are skipped with their answers, which is how
    // fewer polls than recorded are accepted.
    cursor_ = index + 1;
    schedule(step, nowMs);
}

void ReplayLine::takePoll(std::int64_t nowMs) {
    if (diverged_) {
        due_.emplace(nowMs, std::string(1, kReady));
        return;
    }
    // Writes that are neither frame nor poll are passed over, but never a frame: a poll recorded
    // after the next request must not be used up before that request arrives.
    while (cursor_ < steps_.size() && !isFrame(steps_[cursor_].bytes) &&
           !isPoll(steps_[cursor_].bytes)) {
        ++cursor_;
    }
    if (cursor_ < steps_.size() && isPoll(steps_[cursor_].bytes)) {
        schedule(steps_[cursor_++], nowMs);
        return;
    }
    // A poll more than recorded: the register is still at work while its answer is due.
    due_.emplace(nowMs, std::string(1, !due_.empty()        ? kBusy
                                       : lastState_.empty() ? kReady
                                                            : lastState_[0]));
}

void ReplayLine::schedule(const Step& step, std::int64_t nowMs) {
    for (const auto& [delayMs, bytes] : step.answers) {
        // Entries with equal times keep their insertion order in a multimap, so two answers due in
        // the same millisecond come out as recorded.
        due_.emplace(nowMs + delayMs, bytes);
        // A one-byte answer is taken for a state byte and remembered for polls beyond the recorded
        // ones. This happens on scheduling, before the byte is due.
        if (bytes.size() == 1) {
            lastState_ = bytes;
        }
    }
}

// Returns steps_.size() when no recorded frame is left.
std::size_t ReplayLine::nextFrameStep() const {
    std::size_t index = cursor_;
    while (index < steps_.size() && !isFrame(steps_[index].bytes)) {
        ++index;
    }
    return index;
}

std::string ReplayLine::takeDue(std::int64_t nowMs) {
    std::string out;
    while (!due_.empty() && due_.begin()->first <= nowMs) {
        out += due_.begin()->second;
        due_.erase(due_.begin());
    }
    // Checked after draining, so the clean report waits until the last answer has been handed out.
    reportCleanWhenDone();
    return out;
}

std::optional<std::int64_t> ReplayLine::nextDueMs() const {
    if (due_.empty()) {
        return std::nullopt;
    }
    return due_.begin()->first;
}

void ReplayLine::diverge(const std::string& why) {
    diverged_ = true;
    // An empty std::function throws when called, so a replay without a report callback needs this
    // check.
    if (report_) {
        report_("replay: " + why);
    }
}

void ReplayLine::reportCleanWhenDone() {
    // Recorded polls left over do not hold the report back, and a transcript without frames gives
    // none. A further request after the clean report can still diverge.
    if (diverged_ || reportedClean_ || frames_ == 0 || matched_ < frames_ || !due_.empty()) {
        return;
    }
    reportedClean_ = true;
    if (report_) {
        report_("replay: clean, all " + std::to_string(frames_) +
                " requests matched the transcript");
    }
}

} // namespace dravlin::sim
