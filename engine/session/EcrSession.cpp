#include "EcrSession.h"

#include "Errors.h"
#include "Frame.h"
#include "FrameScanner.h"
#include "Text.h"
#include "TextField.h"

#include <algorithm>

namespace dravlin {

EcrSession::EcrSession(SerialLink* link, SessionClock& clock) : link_(link), clock_(clock) {
    resetProcessLastStatus();
}

std::string EcrSession::checksum(const std::string& text) {
    return dravlin::checksum(text);
}

std::string EcrSession::wrapFrame(const std::string& payload) {
    return dravlin::wrapFrame(payload);
}

std::string EcrSession::unwrapFrame(const std::string& received) {
    return dravlin::unwrapFrame(received);
}

std::int16_t EcrSession::logOn() {
    // Bytes already waiting (a frame's tail a port server kept across its restart, or an earlier
    // program's reply) are no answer to this enquiry.
    drainInput();
    link_->write(std::string(1, ctl::ENQ));
    const std::string answer = link_->readCount(1, kLogOnMs);
    // A state byte, never the start of a frame: an ESC is the register (or a relay) still in the
    // middle of something else.
    if (answer.size() != 1 || answer[0] == 0 || answer[0] == ctl::ESC) {
        return 0;
    }
    return static_cast<std::int16_t>(static_cast<signed char>(answer[0]));
}

void EcrSession::sendAck() {
    link_->write(std::string(1, ctl::ACK));
}

void EcrSession::sendNak() {
    link_->write(std::string(1, ctl::NAK));
}

void EcrSession::notifyProgress(int value) {
    if (progressHook_) {
        progressHook_(value);
    }
}

// Drained like every other exchange: a byte that came late (the register's answer to an ENQ in the
// line test's pattern, a reply after its time) would otherwise pass for this reply, and every
// later one would be one behind.
std::string EcrSession::sendRaw(const std::string& payload) {
    checkRawRequest(payload);
    drainInput();
    const std::string frame = dravlin::wrapFrame(payload);
    forgetAllTracked();
    logSent(frame);
    link_->write(frame);
    return dravlin::unwrapFrame(replyFrameIn(readToFrameEnd(kRawReplyMs)));
}

std::string EcrSession::sendTimed(const std::string& payload, int timeoutMs) {
    checkRawRequest(payload);
    logSent(payload);
    forgetAllTracked();
    link_->write(dravlin::wrapFrame(payload));
    return dravlin::unwrapFrame(replyFrameIn(readToFrameEnd(timeoutMs)));
}

std::string EcrSession::execute(const std::string& code, const ParamList& params) {
    // Built first: a text the frame cannot carry is refused with the session as it was.
    const std::string request = buildRequest(code, params);
    replyUnderstood_ = false;
    requestMayHaveLeft_ = false;
    drainInput();
    logSent(request);
    // A write that fails part-way may have put the first bytes on the line; one on a device
    // already gone sends nothing.
    requestMayHaveLeft_ = !link_->deviceLost();
    link_->write(dravlin::wrapFrame(request));
    const std::string payload = dravlin::unwrapFrame(readReply());
    return decodeOrEmpty(code, payload);
}

std::string EcrSession::executeRead(const std::string& code, const ParamList& params) {
    std::string data = execute(code, params);
    if (!replyUnderstood_) {
        throw CommError{kErrorSync};
    }
    return data;
}

std::string EcrSession::sendPlain(const std::string& payload) {
    checkRawRequest(payload);
    replyUnderstood_ = false;
    drainInput();
    forgetAllTracked();
    link_->write(dravlin::wrapFrame(payload));
    const std::string reply = dravlin::unwrapFrame(replyFrameIn(readToFrameEnd(kReplyByteMs)));
    return decodeOrEmpty(payload, reply);
}

std::string EcrSession::decodeOrEmpty(const std::string& request, const std::string& payload) {
    try {
        std::string data = decodeReply(request, payload);
        replyUnderstood_ = true;
        return data;
    } catch (const CommError&) {
        logSent("Exception");
        return {};
    }
}

void EcrSession::drainInput() {
    // Bounded so that a line that never stops babbling cannot hold the program here.
    for (int drained = 0; drained < kDrainLimitBytes; ++drained) {
        if (link_->readCount(1, kDrainMs).empty()) {
            return;
        }
    }
}

void EcrSession::logSent(const std::string& text) {
    if (monitorHook_) {
        monitorHook_(text);
    }
}

std::string EcrSession::decodeReply(const std::string& request, const std::string& reply) {
    switch (classifyReply(request, reply)) {
    case ReplyKind::Broken:
        throw CommError{kErrorSync};
    case ReplyKind::ErrorReply: {
        std::string rest = reply;
        popField(rest, ctl::LF);
        const std::string status = popField(rest, ctl::US);
        if (status.empty()) {
            throw CommError{kErrorSync};
        }
        statusReporter_.report(readNumber(status));
        return status;
    }
    case ReplyKind::Accepted:
        break;
    }
    statusReporter_.report(0);
    return reply.substr(2);
}

// Waits for the reply frame, polling with ENQ while the register is silent. Whatever comes before
// the frame's ESC P (busy bytes, noise, the late tail of an earlier frame) is left behind; the
// receive hook has shown it. When nothing follows what was left behind, it was the reply itself,
// spoilt, and goes on to fail the frame checks.
std::string EcrSession::readReply() {
    const std::int64_t startedMs = clock_.nowMs();
    ReplyWait wait{startedMs, startedMs};
    std::string leftBehind;
    for (;;) {
        std::string read = readToFrameEnd(kReplyByteMs);
        bool afterPoll = false;
        if (read.empty()) {
            if (!leftBehind.empty()) {
                return leftBehind;
            }
            const char state = pollForStateByte(wait);
            read = readToFrameEnd(kReplyByteMs);
            // An ESC state byte is the first byte of the reply itself.
            if (state == ctl::ESC) {
                read.insert(read.begin(), state);
            }
            afterPoll = true;
        }
        ReplyRead scanned = scanReply(read);
        if (!scanned.frame.empty()) {
            return std::move(scanned.frame);
        }
        if (afterPoll && ++wait.readyAnswers >= kLostRequestAnswers) {
            throw CommError{kErrorTimeout};
        }
        // Busy bytes are the register at work; anything else before a frame is not its voice.
        const std::string& stray = scanned.stray;
        if (!stray.empty() && std::all_of(stray.begin(), stray.end(), isBusyByte)) {
            wait.lastHeardMs = clock_.nowMs();
            wait.readyAnswers = 0;
        } else if (!stray.empty()) {
            leftBehind = stray;
        }
        checkWaitBounds(wait);
    }
}

// A read that stopped at the link's limit without the frame end is no reply of the protocol. The
// limit is the frame bound, so no frame the scanner would take is refused here.
static_assert(SerialLink::kReadLimitBytes == FrameScanner::kMaxFrameBytes);
std::string EcrSession::readToFrameEnd(int timeoutMs) {
    std::string read = link_->readUntil("\\", timeoutMs);
    if (read.size() >= SerialLink::kReadLimitBytes && read.back() != ctl::Backslash) {
        throw CommError{kErrorSync};
    }
    return read;
}

// ENQ, then one-byte reads with pauses until the register says something that is not "busy".
char EcrSession::pollForStateByte(ReplyWait& wait) {
    for (;;) {
        link_->write(std::string(1, ctl::ENQ));
        std::string state;
        for (;;) {
            state = link_->readCount(1, kPollReadMs);
            clock_.pause(kPollPauseMs);
            const std::int64_t now = clock_.nowMs();
            if (!state.empty()) {
                wait.lastHeardMs = now;
                break;
            }
            if (now - wait.lastHeardMs >= kSilenceLimitMs) {
                throw CommError{kErrorTimeout};
            }
        }
        clock_.pause(kPollPauseMs);
        if (!isBusyByte(state[0])) {
            return state[0];
        }
        wait.readyAnswers = 0;
        if (clock_.nowMs() - wait.startedMs >= kBusyLimitMs) {
            throw CommError{kErrorTimeout};
        }
    }
}

void EcrSession::checkWaitBounds(const ReplyWait& wait) {
    const std::int64_t now = clock_.nowMs();
    if (now - wait.lastHeardMs >= kSilenceLimitMs || now - wait.startedMs >= kBusyLimitMs) {
        throw CommError{kErrorTimeout};
    }
}

} // namespace dravlin
