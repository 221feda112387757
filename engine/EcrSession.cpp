/*
 * Carries one request at a time to the register: the payload is framed, written to the link, and
 * the answer is read up to a backslash and unframed. execute() and sendPlain() first drain stale
 * input and then decode the reply, which also reports its status; sendRaw() and sendTimed() return
 * the unframed payload undecoded. Only execute() waits out a busy or silent register, polling with
 * ENQ under two time limits taken from the session clock.
 */
#include "EcrSession.h"

#include "Errors.h"
#include "Frame.h"
#include "Text.h"

namespace dravlin {

EcrSession::EcrSession(SerialLink* link, SessionClock& clock) : link_(link), clock_(clock) {
    resetLastStatus();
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

// Gives 0 both for no answer and for a zero byte. Other bytes are sign-extended, so 0x15 gives 21
// and 0xF0 gives -16.
std::int16_t EcrSession::logOn() {
    link_->write(std::string(1, ctl::ENQ));
    const std::string answer = link_->readCount(1, kLogOnMs);
    if (answer.size() != 1 || answer[0] == 0) {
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

std::string EcrSession::sendRaw(const std::string& payload) {
    const std::string frame = dravlin::wrapFrame(payload);
    // The monitor hook gets the whole frame here, but only the bare payload in sendTimed() and
    // execute().
    logSent(frame);
    link_->write(frame);
    return dravlin::unwrapFrame(link_->readUntil("\\", kRawReplyMs));
}

std::string EcrSession::sendTimed(const std::string& payload, int timeoutMs) {
    logSent(payload);
    link_->write(dravlin::wrapFrame(payload));
    return dravlin::unwrapFrame(link_->readUntil("\\", timeoutMs));
}

std::string EcrSession::execute(const std::string& code, const ParamList& params) {
    // Bytes left over from an earlier exchange would otherwise be read as the start of this reply.
    drainInput();
    const std::string request = buildRequest(code, params);
    logSent(request);
    link_->write(dravlin::wrapFrame(request));
    // Outside the try block of decodeOrEmpty(), so a timeout raised while waiting reaches the
    // caller instead of turning into empty text.
    const std::string payload = dravlin::unwrapFrame(readReply());
    return decodeOrEmpty(code, payload);
}

std::string EcrSession::sendPlain(const std::string& payload) {
    drainInput();
    link_->write(dravlin::wrapFrame(payload));
    const std::string reply = dravlin::unwrapFrame(link_->readUntil("\\", kReplyByteMs));
    return decodeOrEmpty(payload, reply);
}

// Empty text can mean an undecodable reply or an accepted one without data; the text alone does
// not tell them apart.
std::string EcrSession::decodeOrEmpty(const std::string& request, const std::string& payload) {
    try {
        return decodeReply(request, payload);
    } catch (const CommError&) {
        logSent("Exception");
        return {};
    }
}

void EcrSession::drainInput() {
    // Bounded so that a line that never stops babbling cannot hold the program here.
    for (int drained = 0; drained < kDrainLimitBytes; ++drained) {
        // One empty read means the line was quiet for kDrainMs, which ends the drain.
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
        // A refusal is no exception: its status is reported and also returned as text, so callers
        // must check the status before using the result as data.
        statusReporter_.report(readNumber(status));
        return status;
    }
    case ReplyKind::Accepted:
        break;
    }
    statusReporter_.report(0);
    // Accepted must imply at least two characters, since substr throws std::out_of_range below
    // that.
    return reply.substr(2);
}

std::string EcrSession::readReply() {
    const std::int64_t startedMs = clock_.nowMs();
    // Moves forward with each sign of life, while startedMs stays fixed to bound the whole wait.
    std::int64_t lastHeardMs = startedMs;
    for (;;) {
        std::string reply = link_->readUntil("\\", kReplyByteMs);
        if (!reply.empty()) {
            lastHeardMs = clock_.nowMs();
        } else {
            const char state = pollForStateByte(startedMs, lastHeardMs);
            reply = link_->readUntil("\\", kReplyByteMs);
            // An ESC state byte is the first byte of the reply itself.
            if (state == ctl::ESC) {
                reply.insert(reply.begin(), state);
            }
        }
        std::size_t busy = 0;
        // Busy bytes may precede the reply; if nothing else came, the loop reads again.
        while (busy < reply.size() && isBusyByte(reply[busy])) {
            ++busy;
        }
        reply.erase(0, busy);
        if (!reply.empty()) {
            return reply;
        }
        const std::int64_t now = clock_.nowMs();
        if (now - lastHeardMs >= kSilenceLimitMs || now - startedMs >= kBusyLimitMs) {
            throw CommError{kErrorTimeout};
        }
    }
}

// ENQ, then one-byte reads with pauses until the register says something that is not "busy".
char EcrSession::pollForStateByte(std::int64_t startedMs, std::int64_t& lastHeardMs) {
    for (;;) {
        // ENQ is repeated only after a busy byte; during silence the inner loop just keeps
        // reading.
        link_->write(std::string(1, ctl::ENQ));
        std::string state;
        for (;;) {
            state = link_->readCount(1, kPollReadMs);
            clock_.pause(kPollPauseMs);
            const std::int64_t now = clock_.nowMs();
            if (!state.empty()) {
                lastHeardMs = now;
                break;
            }
            if (now - lastHeardMs >= kSilenceLimitMs) {
                throw CommError{kErrorTimeout};
            }
        }
        clock_.pause(kPollPauseMs);
        if (!isBusyByte(state[0])) {
            return state[0];
        }
        if (clock_.nowMs() - startedMs >= kBusyLimitMs) {
            throw CommError{kErrorTimeout};
        }
    }
}

} // namespace dravlin
