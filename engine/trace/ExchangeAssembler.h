#pragma once

#include "FrameScanner.h"
#include "LineEvent.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace dravlin {

enum class ExchangeKind {
    Command, // a request frame and its reply
    Raw,     // the same, sent as typed in the monitor
    Busy,    // the ENQ polls while the register works on a request, as one row
    Poll,    // ENQ polls outside any request (log-on, a status check), as one row
    Bytes,   // anything else that crossed the line: the line test's pattern, stray bytes
    Loss     // the link failed with no exchange open (the device went away between two commands)
};

enum class ExchangeOutcome { Pending, Done, Refused, LinkError, Seen };

// One row of the protocol view, kept small: frames are decoded only when shown.
struct ExchangeRecord {
    std::uint64_t sequence = 0;
    ExchangeKind kind = ExchangeKind::Command;
    std::int64_t startMs = 0;
    std::int64_t durationMs = 0;
    std::string request; // the request's payload (Command, Raw); the bytes themselves (Bytes)
    std::string reply;   // the reply's payload; the last state byte (Busy, Poll)
    ExchangeOutcome outcome = ExchangeOutcome::Pending;
    int status = -1;       // the register's status when it answered
    int errorCode = 0;     // the link error when outcome is LinkError
    int count = 0;         // ENQs sent (Busy, Poll); bytes seen (Bytes)
    bool received = false; // Bytes: came from the register
    bool sawBusy = false;  // Busy: the register said "busy" at least once
};

// Turns the runs of bytes of a line into exchanges, as they happen: a row appears when its first
// byte crosses and changes while it goes on. Knows the engine's habits (ENQ polls while the
// register is busy, the drain before a request, the frame start as the reply's start), not its
// state, so a transcript read back gives the same rows as the live line did.
class ExchangeAssembler {
public:
    // added: a row that is new; otherwise one shown before has changed (found by its sequence).
    using Sink = std::function<void(const ExchangeRecord& row, bool added)>;

    explicit ExchangeAssembler(Sink sink) : sink_(std::move(sink)) {}

    void take(const LineEvent& event);
    // The next request frame was typed in the monitor.
    void markRaw() { nextRaw_ = true; }
    // The engine gave up on the open exchange with this link error; with none open, the link
    // failed between two commands, and that is a row of its own (a session that was never there,
    // kErrorNotConnected, is not a failure of the line).
    void noteLinkError(int code, std::int64_t ms);

    // Outcome texts, as the view shows them.
    // "busy 1.9 s, 37 polls"; a wait answered only "ready" says "waiting" instead.
    static std::string busyText(const ExchangeRecord& row);

private:
    void takeSent(const LineEvent& event);
    void takeReceived(const LineEvent& event);
    void startRequest(const LineEvent& event);
    void poll(const LineEvent& event);
    void takeReply(const LineEvent& event);
    void noteStates(const std::string& states, std::int64_t ms);
    void finishReply(const std::string& frameBytes, std::int64_t ms);
    void endBusy();
    bool foldLateAnswer(const std::string& bytes);
    void endPolls();
    void failOpen(int code, std::int64_t ms);
    void bytesRow(const LineEvent& event);
    ExchangeRecord newRow(ExchangeKind kind, std::int64_t ms);
    void tell(const ExchangeRecord& row, bool added) {
        if (sink_) {
            sink_(row, added);
        }
    }

    Sink sink_;
    std::uint64_t nextSequence_ = 1;
    bool nextRaw_ = false;
    std::optional<ExchangeRecord> open_; // a request waiting for its reply
    FrameScanner reply_;                 // what came for it so far
    std::string cutReply_;               // a frame of its reply given up
    std::optional<ExchangeRecord> busy_; // polls while open_ waits
    // The busy row of the reply just taken, until anything else crosses: the register may answer
    // the last poll after the reply it was working on.
    std::optional<ExchangeRecord> endedBusy_;
    std::optional<ExchangeRecord> polls_; // polls outside a request
    std::optional<ExchangeRecord> bytes_; // a run of other bytes in one direction
};

} // namespace dravlin
