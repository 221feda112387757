/*
 * Turns bytes from the tester into requests, has the model answer them, and collects the replies
 * in out_ until takeDue hands them over. A reply with a busy time is held, requests behind it
 * queue in waiting_, and settle releases both as time passes. Replies go out through send, where
 * faults are applied by reply number and may end in a hang-up or a restart.
 */
#include "RegisterLine.h"

#include "Errors.h"
#include "Frame.h"
#include "Replies.h"
#include "StatusCodes.h"
#include "Text.h"

#include <utility>

namespace dravlin::sim {

RegisterLine::RegisterLine(RegisterModel& model, FaultPlan faults)
    : model_(model), faults_(faults) {}

void RegisterLine::receive(const std::string& bytes, std::int64_t nowMs) {
    if (hungUp_ || faults_.silent) {
        return;
    }
    babbling_ = babbling_ && bytes.empty();
    // Replies that fell due before these bytes go out first, so the busy check below sees the
    // current state.
    settle(nowMs);
    // Cleared after settle: a restart in there came before these bytes, so they are still heard.
    restarted_ = false;
    for (auto& event : reader_.feed(bytes)) {
        if (hungUp_ || restarted_) {
            return;
        }
        if (event.kind == RegisterInput::Kind::Enquiry) {
            out_ += busy(nowMs) ? kBusyByte : kReadyByte;
        } else if (faults_.losesRequest(++requestsHeard_)) {
            continue;
        } else if (heldReply_ || !waiting_.empty()) {
            // Queued even when the reply at hand would be quick, so answers keep the order of the
            // requests.
            waiting_.push_back(std::move(event.frame));
        } else {
            process(event.frame, nowMs);
        }
    }
}

std::string RegisterLine::takeDue(std::int64_t nowMs) {
    settle(nowMs);
    if (babbling()) {
        // Letters of the alphabet over and over: line noise that no reader takes for anything.
        for (std::size_t i = 0; i < kBabbleChunk; ++i, ++babbled_) {
            // babbled_ runs on between calls: after 64 bytes the next chunk starts at 'm' (64 % 26
            // = 12).
            out_ += static_cast<char>('a' + babbled_ % 26);
        }
    }
    return std::exchange(out_, {});
}

// Bytes already in out_ are not reported here, so a caller asks takeDue first and waits only if it
// gave nothing.
std::optional<std::int64_t> RegisterLine::nextDueMs() const {
    if (babbling()) {
        return 0;
    }
    if (heldReply_ && !hungUp_) {
        return busyUntilMs_;
    }
    return std::nullopt;
}

void RegisterLine::settle(std::int64_t nowMs) {
    while (heldReply_ && nowMs >= busyUntilMs_) {
        send(*heldReply_);
        heldReply_.reset();
        while (!heldReply_ && !waiting_.empty() && !hungUp_) {
            const std::string frame = std::move(waiting_.front());
            waiting_.pop_front();
            // The queued request starts when the report before it ended, not at nowMs. Two 500 ms
            // reports asked for at 1000 end at 1500 and 2000, even if settle is first called at
            // 3000.
            process(frame, busyUntilMs_);
        }
    }
}

void RegisterLine::process(const std::string& frame, std::int64_t nowMs) {
    Answer answer;
    try {
        // The search starts at 2 to step over the frame's own ESC P.
        if (frame.find(std::string{ctl::ESC, ctl::P}, 2) != std::string::npos) {
            // A frame start inside the payload: a command taken from there would come from
            // another command's text.
            answer.payload = errorReply(frame[2], status::kBadParameter);
        } else {
            answer = model_.answer(unwrapFrame(frame));
        }
    } catch (const CommError&) {
        const char code = frame.size() > 2 ? frame[2] : '#';
        answer.payload = errorReply(code, status::kChecksum);
    } catch (const ECRStringError&) {
        answer.payload = errorReply('#', status::kChecksum);
    }
    if (answer.busyMs > 0) {
        // The bare payload is held: send numbers it and applies its faults only when it goes out.
        heldReply_ = answer.payload;
        busyUntilMs_ = nowMs + answer.busyMs;
        return;
    }
    send(answer.payload);
}

void RegisterLine::send(const std::string& payload) {
    if (hungUp_) {
        return;
    }
    ++repliesSent_;
    const std::string frame =
        faults_.apply(wrapFrame(faults_.applyToPayload(payload, repliesSent_)), repliesSent_);
    // A tail held back from the reply before comes late, just ahead of this one.
    out_ += std::exchange(lateTail_, {});
    if (faults_.babblesInsteadOf(repliesSent_)) {
        babbling_ = true;
    } else if (faults_.holdsTailOf(repliesSent_)) {
        out_ += frame.substr(0, frame.size() / 2);
        // Of an 11-byte frame, 5 bytes go out now and 6 wait for the next reply.
        lateTail_ = frame.substr(frame.size() / 2);
    } else {
        out_ += frame;
    }
    // Set once the frame is in out_, so takeDue can still deliver the last reply.
    hungUp_ = faults_.hangsUpAfter(repliesSent_);
    if (!hungUp_ && faults_.restartsAfter(repliesSent_)) {
        restart();
    }
}

// The reply and request counts carry on, so faults tied to a number do not come round again. Bytes
// already in out_ still go out.
void RegisterLine::restart() {
    model_.restart();
    reader_ = FrameReader{};
    waiting_.clear();
    heldReply_.reset();
    babbling_ = false;
    restarted_ = true;
}

} // namespace dravlin::sim
