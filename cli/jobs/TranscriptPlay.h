#pragma once

#include "Transcript.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace dravlin::cli {

// The host side of a recorded line as requests to send again, each with the reply that answered
// it. Plain logic, no link: the play command drives it.

struct RecordedReply {
    std::string frame;                              // ESC P ... ESC backslash, as received
    std::vector<std::pair<int, std::size_t>> lines; // each transcript line and where its bytes
                                                    // start in the frame
};

struct PlayStep {
    std::string payload; // the request between ESC P and its checksum
    int line = 0;        // where the request stands in the transcript
    std::optional<RecordedReply> reply;
};

struct PlayScript {
    std::vector<PlayStep> steps;
    std::string error; // "line 12: ..." for a transcript that cannot be played; nothing sent then
};

// Every request frame the host wrote, in order; ENQ polls and other bytes are the engine's own
// and are not sent again. A request that is not a whole frame with matching checksum digits
// refuses the whole transcript, as does one with a byte no raw request may carry
// (checkRawRequest's rule) or one with no request at all.
PlayScript playScriptOf(const TranscriptContent& transcript);

// The code of a request the register cannot take back, read as the register reads it (XON and
// XOFF dropped wherever they stand): fiscalization (#k) and the fiscal memory's identifier (#u)
// make it fiscal for good; on a fiscal register a daily report (#z) and new tax rates (#v) are
// written into its fiscal memory, which keeps them for ever and holds only so many. None for
// any other request.
std::optional<std::string> irreversibleCode(const std::string& payload);

// A reply field compared by its form (a number, whatever its value), not by its bytes; a text
// field is not compared at all.
struct IgnoredField {
    std::string code;  // the request's code, as "$c"
    std::string field; // the field's name in the command catalogue, or "*" for every field
};

// The clock's fields: they change by nature. This protocol's replies carry no receipt or report
// numbers; --ignore adds what a register of another firmware needs.
std::vector<IgnoredField> defaultIgnoredFields();
// "CODE:FIELD"; none when it is not of that form.
std::optional<IgnoredField> parseIgnoredField(const std::string& text);
// Why an ignored field names nothing a reply holds (a code the engine never sends, a field its
// reply does not have); empty when it names something.
std::string ignoredFieldProblem(const IgnoredField& field);

struct ReplyDifference {
    std::size_t byte = 0; // from 1, in the recorded reply frame (ESC is 1)
    int line = 0;         // the transcript line holding that byte
    std::string expected; // "0x30 '0'", or "the end of the frame"
    std::string received;
};

// Compares a reply frame with the recorded one, payload by payload (so the checksum digits of a
// frame whose ignored fields differ do not count). None when they match.
std::optional<ReplyDifference> compareReply(const std::string& requestPayload,
                                            const RecordedReply& recorded,
                                            const std::string& receivedFrame,
                                            const std::vector<IgnoredField>& ignored);

} // namespace dravlin::cli
