/*
 * Turns a recorded transcript into requests to send again and judges the replies that come back.
 * Received bytes pile up until the next request, and the first whole frame among them becomes the
 * earlier request's recorded reply, along with the transcript lines it came from. The comparison
 * decodes both replies against the same request and walks them piece by piece, so a difference can
 * be reported as a byte of the recorded frame and a line of the transcript. Nothing is kept
 * between calls: the script carries all that the later comparison needs.
 */
#include "TranscriptPlay.h"

#include "CommandCatalog.h"
#include "FrameScanner.h"
#include "ProtocolDecoder.h"
#include "TextField.h"

#include <algorithm>
#include <cstdio>

namespace dravlin::cli {

namespace {

constexpr char kEsc = 0x1B;
// ESC P before the payload.
constexpr std::size_t kFrameHead = 2;

// The size is tested first because an event may be a single polled byte or empty.
bool isFrameStart(const std::string& bytes) {
    return bytes.size() >= 2 && bytes[0] == kEsc && bytes[1] == 'P';
}

// Joins the received runs so that a frame split over several transcript lines is still found
// whole, then maps it back to those lines. Only the first frame counts; bytes around it and later
// frames are passed over. None when the runs hold no frame.
std::optional<RecordedReply> replyIn(const std::vector<std::pair<int, std::string>>& runs) {
    std::string all;
    std::vector<std::pair<int, std::size_t>> starts;
    for (const auto& [line, bytes] : runs) {
        // Taken before the append, so it is the offset in the joined bytes at which this line's
        // run begins.
        starts.emplace_back(line, all.size());
        all += bytes;
    }
    for (const FrameScanner::Piece& piece : FrameScanner{}.feed(all)) {
        if (piece.kind != FrameScanner::Kind::Frame) {
            continue;
        }
        const std::size_t at = all.find(piece.bytes);
        const std::size_t end = at + piece.bytes.size();
        RecordedReply reply{piece.bytes, {}};
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const std::size_t start = starts[i].second;
            const std::size_t stop = start + runs[i].second.size();
            if (stop > at && start < end) {
                reply.lines.emplace_back(starts[i].first, start > at ? start - at : 0);
            }
        }
        return reply;
    }
    return std::nullopt;
}

// Decimal digits with an optional leading minus: "-12" passes, while "", "-" and "1.5" do not.
bool isNumber(const std::string& value) {
    const std::size_t from = !value.empty() && value[0] == '-' ? 1 : 0;
    return value.size() > from &&
           std::all_of(value.begin() + static_cast<std::ptrdiff_t>(from), value.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

bool isIgnored(const std::vector<IgnoredField>& ignored, const std::string& code,
               const std::string& field) {
    // The code must match even for "*", which covers the fields of that one request only.
    return std::any_of(ignored.begin(), ignored.end(), [&](const IgnoredField& entry) {
        return entry.code == code && (entry.field == "*" || entry.field == field);
    });
}

// A field with its terminator, as it stands in the payload.
std::string withTerminator(const DecodedField& field) {
    // A zero terminator means the field has none; appending it anyway would add a NUL and spoil
    // the lengths that headOf and compareReply add up.
    return field.terminator ? field.value + field.terminator : field.value;
}

// The bytes before the first field: the reply's prefix, or the whole of a refusal or of a reply
// that was not understood.
std::string headOf(const std::string& payload, const std::vector<DecodedField>& fields) {
    // Works from the back: the fields with their terminators are taken as the payload's tail. For
    // a 10-byte payload whose fields take 8 bytes, the head is the first 2. The min keeps the
    // unsigned subtraction from wrapping if the fields add up to more than the payload.
    std::size_t rest = 0;
    for (const DecodedField& field : fields) {
        rest += withTerminator(field).size();
    }
    return payload.substr(0, payload.size() - std::min(rest, payload.size()));
}

int lineOfByte(const RecordedReply& recorded, std::size_t index) {
    int line = recorded.lines.empty() ? 0 : recorded.lines.front().first;
    for (const auto& [at, start] : recorded.lines) {
        if (start <= index) {
            line = at;
        }
    }
    return line;
}

} // namespace

PlayScript playScriptOf(const TranscriptContent& transcript) {
    PlayScript script;
    std::vector<std::pair<int, std::string>> received;
    // Gives what was received so far to the latest step, so it must run before the next step is
    // pushed. Bytes received before the first request have no step and are dropped.
    auto closeStep = [&] {
        if (!script.steps.empty()) {
            script.steps.back().reply = replyIn(received);
        }
        received.clear();
    };
    for (std::size_t i = 0; i < transcript.events.size(); ++i) {
        const LineEvent& event = transcript.events[i];
        const int line = i < transcript.lineNumbers.size() ? transcript.lineNumbers[i] : 0;
        if (event.direction == LineDirection::Received) {
            received.emplace_back(line, event.bytes);
            continue;
        }
        if (!isFrameStart(event.bytes)) {
            // ENQ polls and the line test's pattern belong to the engine, not to the requests.
            continue;
        }
        const DecodedFrame frame = decodeFrame(event.bytes);
        // The event must be exactly one frame: two bytes of ESC P, the payload, then four for the
        // checksum digits and ESC backslash. A 10-byte payload therefore needs a 16-byte event,
        // and stray bytes after the frame refuse it.
        if (frame.state != FrameState::Complete ||
            frame.payload.size() + kFrameHead + 4 != event.bytes.size()) {
            // Steps already gathered are thrown away, so a caller never holds half a script next
            // to an error.
            script.steps.clear();
            script.error = "line " + std::to_string(line) +
                           ": the request is not one whole frame with its checksum";
            return script;
        }
        // The same rule as a typed raw request: a recorded frame holding ESC, a backslash, NUL,
        // XON or XOFF was crafted, never written by the engine.
        if (const std::size_t at = forbiddenRawByteAt(frame.payload);
            at != std::string_view::npos) {
            script.steps.clear();
            script.error = "line " + std::to_string(line) + ": the request holds " +
                           describeByte(frame.payload[at]) +
                           ", which no request may carry (it could end or restart a frame)";
            return script;
        }
        closeStep();
        script.steps.push_back({frame.payload, line, std::nullopt});
    }
    // No further request comes to close the last step, so its reply is attached here.
    closeStep();
    if (script.steps.empty()) {
        script.error = "the transcript holds no request";
    }
    return script;
}

std::optional<std::string> irreversibleCode(const std::string& payload) {
    static const std::string kIrreversible[] = {"#k", "#u", "#z", "#v"};
    // A payload shorter than two bytes yields a shorter code, which matches none of the list.
    const std::string code = asTheRegisterReads(payload).substr(0, 2);
    if (std::find(std::begin(kIrreversible), std::end(kIrreversible), code) ==
        std::end(kIrreversible)) {
        return std::nullopt;
    }
    return code;
}

std::vector<IgnoredField> defaultIgnoredFields() {
    return {{"$c", "year"}, {"$c", "month"}, {"$c", "day"}, {"$c", "hour"}, {"$c", "minute"}};
}

std::optional<IgnoredField> parseIgnoredField(const std::string& text) {
    // Splits at the first colon, so "$c:year" gives "$c" and "year", and any later colon stays in
    // the field's name. An empty half on either side is refused.
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
        return std::nullopt;
    }
    return IgnoredField{text.substr(0, colon), text.substr(colon + 1)};
}

std::string ignoredFieldProblem(const IgnoredField& field) {
    const CommandEntry* entry = findCommand(field.code);
    if (entry == nullptr) {
        return "--ignore " + field.code + ":" + field.field + ": no command has the code " +
               field.code;
    }
    // Accepted for any known code, even one whose reply has no fields.
    if (field.field == "*") {
        return {};
    }
    // A command may have two reply layouts, and a field found in either is enough.
    for (const std::vector<FieldLayout>* layout : {&entry->reply, &entry->otherReply}) {
        for (const FieldLayout& known : *layout) {
            if (field.field == known.name) {
                return {};
            }
        }
    }
    std::string names;
    for (const std::vector<FieldLayout>* layout : {&entry->reply, &entry->otherReply}) {
        for (const FieldLayout& known : *layout) {
            // Lists a name shared by both layouts once. The space and comma around it make the
            // search match whole names, so "day" is not taken for the end of a longer name.
            if (names.find(std::string(" ") + known.name + ",") == std::string::npos) {
                names += std::string(" ") + known.name + ",";
            }
        }
    }
    if (names.empty()) {
        return "--ignore " + field.code + ":" + field.field + ": the reply to " + field.code +
               " has no fields";
    }
    // Drops the comma after the last name.
    names.pop_back();
    return "--ignore " + field.code + ":" + field.field + ": the reply to " + field.code +
           " has no field " + field.field + " (its fields:" + names + ")";
}

std::optional<ReplyDifference> compareReply(const std::string& requestPayload,
                                            const RecordedReply& recorded,
                                            const std::string& receivedFrame,
                                            const std::vector<IgnoredField>& ignored) {
    const std::string expectedPayload = decodeFrame(recorded.frame).payload;
    const std::string receivedPayload = decodeFrame(receivedFrame).payload;
    const DecodedReply expected = decodeReply(requestPayload, expectedPayload);
    const DecodedReply received = decodeReply(requestPayload, receivedPayload);
    // Ignored fields are looked up under the request's first two bytes, as in "$c".
    const std::string code = requestPayload.substr(0, 2);

    // Pieces in order on both sides: the head, then each field with its terminator.
    std::vector<std::string> mine{headOf(expectedPayload, expected.fields)};
    std::vector<std::string> theirs{headOf(receivedPayload, received.fields)};
    for (const DecodedField& field : expected.fields) {
        mine.push_back(withTerminator(field));
    }
    for (const DecodedField& field : received.fields) {
        theirs.push_back(withTerminator(field));
    }
    // Position in the recorded frame, not in the payload, so it starts past ESC P: a difference in
    // the payload's first byte is reported as byte 3.
    std::size_t offset = kFrameHead;
    // Runs to the longer list; a piece missing on one side is compared as an empty string, so a
    // lost or an extra field with any bytes shows up as a difference.
    for (std::size_t i = 0; i < std::max(mine.size(), theirs.size()); ++i) {
        const std::string a = i < mine.size() ? mine[i] : std::string();
        const std::string b = i < theirs.size() ? theirs[i] : std::string();
        // Piece 0 is the head, so piece i is field i - 1. The head, and fields only one side has,
        // can never be ignored.
        if (i >= 1 && i <= expected.fields.size() && i <= received.fields.size()) {
            const DecodedField& e = expected.fields[i - 1];
            const DecodedField& r = received.fields[i - 1];
            // A text field has no form to keep: ignored, it is skipped whatever it holds.
            const bool sameForm = e.format == FieldFormat::Text || r.format == FieldFormat::Text ||
                                  (isNumber(e.value) && isNumber(r.value));
            // An ignored field that changed its form or terminator is not skipped but falls
            // through to the byte comparison: a recorded "12" against "7" passes, against "" it is
            // reported.
            if (isIgnored(ignored, code, e.name) && sameForm && e.terminator == r.terminator) {
                // Advances by the recorded length even when the received value is longer or
                // shorter, because positions refer to the recorded frame.
                offset += a.size();
                continue;
            }
        }
        if (a != b) {
            const ByteDifference where = firstDifference(a, b);
            return ReplyDifference{offset + where.at + 1, lineOfByte(recorded, offset + where.at),
                                   where.expected, where.received};
        }
        offset += a.size();
    }
    return std::nullopt;
}

} // namespace dravlin::cli
