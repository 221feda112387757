#pragma once

#include "CommandCatalog.h"

#include <string>
#include <vector>

namespace dravlin {

// Frames and payloads taken apart for a person to read. Pure functions: bytes in, structure out,
// whatever the bytes (unknown codes come out raw, short ones as far as they go).

// A frame ends at its first backslash, as the engine reads it (FrameScanner).
enum class FrameState {
    Complete,    // ESC P, payload, two checksum digits that match, ESC backslash
    ChecksumBad, // an ended frame whose digits do not match its payload, or that has none
    Cut,         // began with ESC P but never ended
    NotAFrame    // no ESC P at its start
};

struct DecodedFrame {
    FrameState state = FrameState::NotAFrame;
    std::string payload; // what stands between ESC P and the checksum, as far as it came
};

DecodedFrame decodeFrame(const std::string& bytes);

struct DecodedField {
    std::string name;    // from the command's layout; empty beyond it
    std::string value;   // the bytes without the terminator
    char terminator = 0; // US, LF or TAB; 0 when the payload ended first
    FieldFormat format = FieldFormat::Text;
};

struct DecodedRequest {
    std::string code; // the first two bytes (fewer when the payload is shorter)
    std::string name; // the operation, or empty for a code the engine never sends
    std::vector<DecodedField> fields;
};

DecodedRequest decodeRequest(const std::string& payload);

enum class ReplyVerdict {
    Accepted, // the echo rules hold: the register did it
    Refused,  // "#Z" with the request's letter: the register said no, with a status
    Broken    // neither: the engine treats it as a sync error
};

struct DecodedReply {
    ReplyVerdict verdict = ReplyVerdict::Broken;
    int status = -1;        // 0 when accepted; the register's status when refused
    std::string statusText; // the status's own text (single bytes, as the register's table)
    std::vector<DecodedField> fields;
};

// A reply payload as the engine reads it for a request of requestPayload.
DecodedReply decodeReply(const std::string& requestPayload, const std::string& replyPayload);

// A field's value as the register reads it: amounts with their decimal point ("4550" as
// "45.50"), everything else as it stands. Values that are not plain numbers stay as they came.
std::string readableValue(const DecodedField& field);

// How a field's end is shown, so that an empty field is not lost: mark[0] for US, mark[1] for LF,
// mark[2] for TAB, nothing for any other byte.
using TerminatorMarks = std::string[3];
// The protocol view's and dravlin send's marks, in UTF-8: none of them is in Windows-1250, so a
// mark is never a character of the text, and all are in the fonts a Linux desktop has.
extern const TerminatorMarks kTerminatorMarks;
std::string terminatorMark(char terminator, const TerminatorMarks& marks = kTerminatorMarks);

// Fields one after another, each followed by its terminator's mark, separated by a space.
std::string joinFields(const std::vector<DecodedField>& fields,
                       const TerminatorMarks& marks = kTerminatorMarks);

} // namespace dravlin
