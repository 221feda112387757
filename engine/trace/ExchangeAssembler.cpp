#include "ExchangeAssembler.h"

#include "Errors.h"
#include "ProtocolDecoder.h"
#include "Text.h"

#include <cstdio>
#include <utility>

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
    endedBusy_.reset();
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
        bytes_.reset();
        takeReply(event);
        return;
    }
    if (foldLateAnswer(event.bytes)) {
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

// Cut by the engine's frame rule: the state bytes before the reply frame go to the busy row, the
// frame ends the exchange, and anything after it is a run of its own.
void ExchangeAssembler::takeReply(const LineEvent& event) {
    std::string states;
    std::string after;
    for (FrameScanner::Piece& piece : reply_.feed(event.bytes)) {
        if (!open_) {
            after += piece.bytes;
            continue;
        }
        switch (piece.kind) {
        case FrameScanner::Kind::Stray:
            states += piece.bytes;
            break;
        case FrameScanner::Kind::Cut:
            // Given up for a fresh frame start, or grown past the bound: shown if nothing follows.
            cutReply_ = std::move(piece.bytes);
            break;
        case FrameScanner::Kind::Frame:
            noteStates(states, event.ms);
            states.clear();
            finishReply(piece.bytes, event.ms);
            break;
        }
    }
    if (!open_) {
        after += reply_.held();
        reply_ = {};
        if (!after.empty() && !foldLateAnswer(after)) {
            bytesRow({event.ms, event.direction, after});
        }
        return;
    }
    if (busy_) {
        noteStates(states, event.ms);
    } else if (!states.empty() && reply_.held().empty()) {
        // Nothing asked for it yet: the register's ENQ answers come only after a poll.
        bytesRow({event.ms, event.direction, states});
    }
}

// The register's answers to the polls while the request is open.
void ExchangeAssembler::noteStates(const std::string& states, std::int64_t ms) {
    if (!busy_ || states.empty()) {
        return;
    }
    busy_->reply = states.substr(states.size() - 1);
    busy_->sawBusy = busy_->sawBusy || isBusyByte(states.back());
    busy_->durationMs = ms - busy_->startMs;
    tell(*busy_, false);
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
    reply_ = {};
    cutReply_.clear();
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

void ExchangeAssembler::finishReply(const std::string& frameBytes, std::int64_t ms) {
    endBusy();
    const DecodedFrame frame = decodeFrame(frameBytes);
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
    cutReply_.clear();
}

void ExchangeAssembler::noteLinkError(int code, std::int64_t ms) {
    if (open_) {
        failOpen(code, ms);
        return;
    }
    if (code == kErrorNotConnected) {
        return;
    }
    // Otherwise the view would go on from the last good exchange as if the line had never failed.
    ExchangeRecord row = newRow(ExchangeKind::Loss, ms);
    row.outcome = ExchangeOutcome::LinkError;
    row.errorCode = code;
    tell(row, true);
}

void ExchangeAssembler::failOpen(int code, std::int64_t ms) {
    endBusy();
    ExchangeRecord& row = *open_;
    row.outcome = ExchangeOutcome::LinkError;
    row.errorCode = code;
    row.durationMs = ms - row.startMs;
    // What did come stays visible: a cut frame, or the bytes of a reply that never ended.
    const std::string& came = reply_.held().empty() ? cutReply_ : reply_.held();
    if (!came.empty()) {
        row.reply = decodeFrame(came).payload.substr(0, kBytesKept);
    }
    tell(row, false);
    open_.reset();
    reply_ = {};
    cutReply_.clear();
}

void ExchangeAssembler::endBusy() {
    if (busy_) {
        busy_->outcome = ExchangeOutcome::Seen;
        tell(*busy_, false);
        endedBusy_ = std::move(busy_);
        busy_.reset();
    }
}

// The poll that the reply overtook is answered after it with one state byte: that answer belongs
// to the busy row, not to a row of stray bytes. Only one byte, and only right after the reply.
bool ExchangeAssembler::foldLateAnswer(const std::string& bytes) {
    std::optional<ExchangeRecord> ended = std::exchange(endedBusy_, std::nullopt);
    if (!ended || bytes.size() != 1 || bytes[0] == ctl::ESC) {
        return false;
    }
    ended->reply = bytes;
    ended->sawBusy = ended->sawBusy || isBusyByte(bytes[0]);
    tell(*ended, false);
    return true;
}

void ExchangeAssembler::bytesRow(const LineEvent& event) {
    endedBusy_.reset();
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
