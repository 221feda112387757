#include "ExchangeAssembler.h"

#include "Errors.h"
#include "Frame.h"
#include "ProtocolDecoder.h"
#include "Text.h"

#include <cstdio>

namespace dravlin {

namespace {

// A run of stray bytes keeps this much of itself; the count goes on.
constexpr std::size_t kBytesKept = 4096;

bool isFrame(const std::string& bytes) {
    return bytes.size() >= 2 && bytes[0] == ctl::ESC && bytes[1] == ctl::P;
}

} // namespace

std::string ExchangeAssembler::busyText(const ExchangeRecord& row) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %.1f s, %d poll%s", row.sawBusy ? "busy" : "waiting",
                  static_cast<double>(row.durationMs) / 1000.0, row.count,
                  row.count == 1 ? "" : "s");
    return text;
}

void ExchangeAssembler::take(const LineEvent& event) {
    if (event.bytes.empty()) {
        return;
    }
    if (event.direction == LineDirection::Sent) {
        takeSent(event);
    } else {
        takeReceived(event);
    }
}

void ExchangeAssembler::takeSent(const LineEvent& event) {
    if (isFrame(event.bytes)) {
        startRequest(event);
    } else if (event.bytes.size() == 1 && event.bytes[0] == ctl::ENQ) {
        poll(event);
    } else {
        bytesRow(event);
    }
}

void ExchangeAssembler::takeReceived(const LineEvent& event) {
    if (open_) {
        if (bytes_) {
            bytes_.reset();
        }
        incoming_ += event.bytes;
        const std::size_t start = frameStart(incoming_);
        // A last ESC may be the reply's first byte, read as the answer to a poll.
        const bool escLast = start == std::string::npos && incoming_.back() == ctl::ESC;
        if (busy_) {
            // The state bytes are what came before the reply frame, if one has begun.
            const std::string states = incoming_.substr(0, escLast ? incoming_.size() - 1 : start);
            if (!states.empty()) {
                busy_->reply = states.substr(states.size() - 1);
                busy_->sawBusy = busy_->sawBusy || isBusyByte(states.back());
                busy_->durationMs = event.ms - busy_->startMs;
                tell(*busy_, false);
            }
        }
        if (start != std::string::npos &&
            incoming_.find(std::string{ctl::ESC, ctl::Backslash}, start + 2) != std::string::npos) {
            finishReply(event.ms);
        } else if (start == std::string::npos && !busy_ && !escLast) {
            // Nothing asked for it yet: the register's ENQ answers come only after a poll.
            incoming_.clear();
            bytesRow(event);
        } else if (start == std::string::npos) {
            incoming_ = escLast ? std::string(1, ctl::ESC) : std::string();
        }
        return;
    }
    if (polls_ && !bytes_) {
        polls_->reply = event.bytes.substr(event.bytes.size() - 1);
        polls_->sawBusy = polls_->sawBusy || isBusyByte(event.bytes.back());
        polls_->durationMs = event.ms - polls_->startMs;
        polls_->outcome = ExchangeOutcome::Seen;
        tell(*polls_, false);
        return;
    }
    bytesRow(event);
}

void ExchangeAssembler::startRequest(const LineEvent& event) {
    polls_.reset();
    bytes_.reset();
    if (open_) {
        // The engine moved on without a reply: it waited its time for one in vain.
        failOpen(kErrorTimeout, event.ms);
    }
    open_ = newRow(nextRaw_ ? ExchangeKind::Raw : ExchangeKind::Command, event.ms);
    nextRaw_ = false;
    open_->request = decodeFrame(event.bytes).payload;
    incoming_.clear();
    tell(*open_, true);
}

void ExchangeAssembler::poll(const LineEvent& event) {
    bytes_.reset();
    std::optional<ExchangeRecord>& run = open_ ? busy_ : polls_;
    if (!run) {
        run = newRow(open_ ? ExchangeKind::Busy : ExchangeKind::Poll, event.ms);
        run->count = 1;
        tell(*run, true);
        return;
    }
    ++run->count;
    run->durationMs = event.ms - run->startMs;
    tell(*run, false);
}

void ExchangeAssembler::finishReply(std::int64_t ms) {
    endBusy();
    const std::size_t start = frameStart(incoming_);
    const std::size_t end = incoming_.find(std::string{ctl::ESC, ctl::Backslash}, start + 2);
    const DecodedFrame frame = decodeFrame(incoming_.substr(start, end + 2 - start));
    ExchangeRecord& row = *open_;
    row.reply = frame.payload;
    row.durationMs = ms - row.startMs;
    if (frame.state != FrameState::Complete) {
        row.outcome = ExchangeOutcome::LinkError;
        row.errorCode = kErrorChecksum;
    } else {
        const DecodedReply reply = decodeReply(row.request, frame.payload);
        row.status = reply.status;
        switch (reply.verdict) {
        case ReplyVerdict::Accepted:
            row.outcome = ExchangeOutcome::Done;
            break;
        case ReplyVerdict::Refused:
            row.outcome = ExchangeOutcome::Refused;
            break;
        case ReplyVerdict::Broken:
            row.outcome = ExchangeOutcome::LinkError;
            row.errorCode = kErrorSync;
            break;
        }
    }
    tell(row, false);
    open_.reset();
    incoming_.clear();
}

void ExchangeAssembler::noteLinkError(int code, std::int64_t ms) {
    if (open_) {
        failOpen(code, ms);
    }
}

void ExchangeAssembler::failOpen(int code, std::int64_t ms) {
    endBusy();
    ExchangeRecord& row = *open_;
    row.outcome = ExchangeOutcome::LinkError;
    row.errorCode = code;
    row.durationMs = ms - row.startMs;
    // What did come stays visible: a cut frame, or the bytes of a reply that never ended.
    if (!incoming_.empty()) {
        const DecodedFrame frame = decodeFrame(fromFrameStart(incoming_));
        row.reply = frame.payload.substr(0, kBytesKept);
    }
    tell(row, false);
    open_.reset();
    incoming_.clear();
}

void ExchangeAssembler::endBusy() {
    if (busy_) {
        busy_->outcome = ExchangeOutcome::Seen;
        tell(*busy_, false);
        busy_.reset();
    }
}

void ExchangeAssembler::bytesRow(const LineEvent& event) {
    const bool received = event.direction == LineDirection::Received;
    if (!bytes_ || bytes_->received != received) {
        polls_.reset();
        bytes_ = newRow(ExchangeKind::Bytes, event.ms);
        bytes_->received = received;
        bytes_->outcome = ExchangeOutcome::Seen;
        bytes_->request = event.bytes.substr(0, kBytesKept);
        bytes_->count = static_cast<int>(event.bytes.size());
        tell(*bytes_, true);
        return;
    }
    if (bytes_->request.size() < kBytesKept) {
        bytes_->request += event.bytes.substr(0, kBytesKept - bytes_->request.size());
    }
    bytes_->count += static_cast<int>(event.bytes.size());
    bytes_->durationMs = event.ms - bytes_->startMs;
    tell(*bytes_, false);
}

ExchangeRecord ExchangeAssembler::newRow(ExchangeKind kind, std::int64_t ms) {
    ExchangeRecord row;
    row.sequence = nextSequence_++;
    row.kind = kind;
    row.startMs = ms;
    return row;
}

} // namespace dravlin
