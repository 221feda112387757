/*
 * Takes frames and payloads apart and turns their fields into text. decodeFrame strips the
 * framing; its payload then goes to decodeRequest or decodeReply, which split it and label the
 * fields from the command catalogue. decodeReply also needs the request's payload, because the
 * request decides both whether the reply is valid and which layout fits it. The resulting fields
 * go through readableValue and terminatorMark when joinFields makes one line of them.
 */
#include "ProtocolDecoder.h"

#include "Errors.h"
#include "Frame.h"
#include "FrameScanner.h"
#include "Text.h"

#include <algorithm>

namespace dravlin {

namespace {

bool isTerminator(char c) {
    return c == ctl::US || c == ctl::LF || c == ctl::TAB;
}

// Cuts at whichever terminator comes next; the one the layout expects is not consulted, and names
// and formats are given by position alone. Fields past the layout keep an empty name and the Text
// format. "A", TAB, "B" gives "A" closed by TAB and "B" with terminator 0. Two terminators in a
// row give an empty field, but one at the very end adds none after it.
std::vector<DecodedField> splitFields(const std::string& text,
                                      const std::vector<FieldLayout>& layout) {
    std::vector<DecodedField> fields;
    std::size_t from = 0;
    while (from < text.size()) {
        const auto end = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                                      isTerminator);
        const auto at = static_cast<std::size_t>(end - text.begin());
        DecodedField field;
        field.value = text.substr(from, at - from);
        field.terminator = end == text.end() ? 0 : *end;
        const std::size_t index = fields.size();
        if (index < layout.size()) {
            field.name = layout[index].name;
            field.format = layout[index].format;
        }
        fields.push_back(std::move(field));
        from = end == text.end() ? text.size() : at + 1;
    }
    return fields;
}

std::vector<std::string> valuesOf(const std::vector<DecodedField>& fields) {
    std::vector<std::string> values;
    values.reserve(fields.size());
    for (const auto& field : fields) {
        values.push_back(field.value);
    }
    return values;
}

// The request's name tells which operation was chosen. A "$q" request with three fields is named
// readMemoryArea, which differs from the entry's own name, so otherReply applies. "$y" has no
// otherReply, so both of its operations share reply.
const std::vector<FieldLayout>& replyLayout(const CommandEntry& entry, const std::string& name) {
    return !entry.otherReply.empty() && name != entry.name ? entry.otherReply : entry.reply;
}

std::string withPoint(const std::string& digits, int decimals) {
    const bool negative = !digits.empty() && digits[0] == '-';
    std::string magnitude = digits.substr(negative ? 1 : 0);
    if (magnitude.empty() || !std::all_of(magnitude.begin(), magnitude.end(),
                                          [](char c) { return c >= '0' && c <= '9'; })) {
        return digits;
    }
    // Pads so that one digit stands before the point: "5" with 2 decimals becomes "005", then
    // "0.05". Without it the subtraction below would wrap for values shorter than the decimals.
    if (magnitude.size() <= static_cast<std::size_t>(decimals)) {
        magnitude.insert(0, static_cast<std::size_t>(decimals) + 1 - magnitude.size(), '0');
    }
    magnitude.insert(magnitude.size() - static_cast<std::size_t>(decimals), 1, '.');
    return negative ? "-" + magnitude : magnitude;
}

} // namespace

DecodedFrame decodeFrame(const std::string& bytes) {
    DecodedFrame frame;
    if (bytes.size() < 2 || bytes[0] != ctl::ESC || bytes[1] != ctl::P) {
        frame.payload = bytes;
        return frame;
    }
    // The bytes begin with a frame, so the first piece is that frame, ended or given up.
    FrameScanner scanner;
    const std::vector<FrameScanner::Piece> pieces = scanner.feed(bytes);
    // Nothing ended here, so the payload is what the scanner still holds or the piece it gave up,
    // less the two bytes of ESC P.
    if (pieces.empty() || pieces.front().kind != FrameScanner::Kind::Frame) {
        frame.state = FrameState::Cut;
        frame.payload = (pieces.empty() ? scanner.held() : pieces.front().bytes).substr(2);
        return frame;
    }
    // Checked as the engine checks it, so the view and the engine give the same verdict.
    const std::string& whole = pieces.front().bytes;
    // Either exception means the frame ended but did not pass, so both give the same state. The
    // payload is then cut out by hand below, since unwrapFrame returned none.
    try {
        frame.payload = unwrapFrame(whole);
        frame.state = FrameState::Complete;
    } catch (const CommError&) {
        frame.state = FrameState::ChecksumBad;
    } catch (const ECRStringError&) {
        frame.state = FrameState::ChecksumBad;
    }
    // The six bytes taken off are ESC P, two digits and ESC backslash: a frame of 8 bytes keeps 2.
    // A shorter one loses only ESC P and its last byte, so 3 bytes leave an empty payload.
    if (frame.state == FrameState::ChecksumBad) {
        // Between ESC P and the checksum digits, or up to the end when it is too short for them.
        frame.payload = whole.size() >= 6 ? whole.substr(2, whole.size() - 6)
                                          : whole.substr(2, whole.size() - 3);
    }
    return frame;
}

DecodedRequest decodeRequest(const std::string& payload) {
    DecodedRequest request;
    request.code = payload.substr(0, 2);
    const CommandEntry* entry = request.code.size() == 2 ? findCommand(request.code) : nullptr;
    // The fields are split before the name is set, because nameFor chooses by their values: "$y"
    // with a first field of "2" is named readAdvertEnabled. An unknown or short code gets an empty
    // layout, so its fields come out unnamed.
    request.fields = splitFields(payload.substr(request.code.size()),
                                 entry ? entry->request : std::vector<FieldLayout>{});
    if (entry) {
        request.name = entry->nameFor ? entry->nameFor(valuesOf(request.fields)) : entry->name;
    }
    return request;
}

DecodedReply decodeReply(const std::string& requestPayload, const std::string& replyPayload) {
    DecodedReply reply;
    ReplyKind kind = ReplyKind::Broken;
    try {
        kind = classifyReply(requestPayload, replyPayload);
    } catch (const ECRStringError&) {
        kind = ReplyKind::Broken;
    }
    const std::string body = replyPayload.size() > 2 ? replyPayload.substr(2) : std::string{};
    switch (kind) {
    case ReplyKind::Broken:
        // The whole payload is split, first two bytes included, as no layout can be relied on. The
        // verdict stays Broken and the status -1.
        reply.fields = splitFields(replyPayload, {});
        return reply;
    case ReplyKind::ErrorReply: {
        reply.fields = splitFields(
            body, {{"code", FieldFormat::Text, ctl::LF}, {"status", FieldFormat::Number, ctl::US}});
        // As the engine reads it: the status follows the first LF, up to US.
        std::string rest = replyPayload;
        popField(rest, ctl::LF);
        const std::string status = popField(rest, ctl::US);
        // Without a status the verdict stays Broken, although the fields split above are still
        // returned.
        if (status.empty()) {
            return reply;
        }
        reply.verdict = ReplyVerdict::Refused;
        reply.status = readNumber(status);
        reply.statusText = statusText(reply.status);
        return reply;
    }
    case ReplyKind::Accepted:
        break;
    }
    reply.verdict = ReplyVerdict::Accepted;
    reply.status = 0;
    reply.statusText = statusText(0);
    // The request is decoded again for its name, which replyLayout needs to pick between the two
    // layouts of a shared code.
    const DecodedRequest request = decodeRequest(requestPayload);
    const CommandEntry* entry = findCommand(request.code);
    reply.fields =
        splitFields(body, entry ? replyLayout(*entry, request.name) : std::vector<FieldLayout>{});
    return reply;
}

std::string readableValue(const DecodedField& field) {
    switch (field.format) {
    case FieldFormat::Amount2:
        return withPoint(field.value, 2);
    case FieldFormat::Amount3:
        return withPoint(field.value, 3);
    case FieldFormat::Text:
    case FieldFormat::Number:
    case FieldFormat::HexBytes:
        break;
    }
    return field.value;
}

// The order US, LF, TAB must match the indexes in terminatorMark.
const TerminatorMarks kTerminatorMarks = {"\u25AA", "\u21B5", "\u2192"};

std::string terminatorMark(char terminator, const TerminatorMarks& marks) {
    switch (terminator) {
    case ctl::US:
        return marks[0];
    case ctl::LF:
        return marks[1];
    case ctl::TAB:
        return marks[2];
    // Covers 0, the terminator of a field that ended with the payload.
    default:
        return {};
    }
}

std::string joinFields(const std::vector<DecodedField>& fields, const TerminatorMarks& marks) {
    std::string text;
    for (const auto& field : fields) {
        // An Amount2 field "4550" closed by TAB and a Number "1" closed by US give "45.50" with
        // the TAB mark, a space, then "1" with the US mark.
        if (!text.empty()) {
            text += ' ';
        }
        text += readableValue(field) + terminatorMark(field.terminator, marks);
    }
    return text;
}

} // namespace dravlin
