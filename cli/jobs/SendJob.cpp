/*
 * Sends one request typed by the user and shows the reply both raw and decoded. send() turns the
 * argument into payload bytes, has the session send them, and gives request and reply to the
 * protocol decoder. The decoder's verdict then steers the rest: which fields the result gets, how
 * the answer line reads and which exit status is returned. Protocol text is in code page 1250 and
 * is converted to UTF-8 on its way into the output.
 */
#include "Arguments.h"
#include "Command.h"
#include "Cp1250Text.h"
#include "Errors.h"
#include "ExitCodes.h"
#include "ProtocolDecoder.h"

namespace dravlin::cli {

namespace {

constexpr const char* kSendUsage = "send RAW";

// Gives a program both forms of a field, the bytes as sent and the readable value, while the text
// lines show the readable one only.
std::vector<Result> fieldRows(const std::vector<DecodedField>& fields) {
    std::vector<Result> rows;
    for (const DecodedField& field : fields) {
        rows.push_back(Result{}
                           .add("name", field.name)
                           .add("value", cp1250ToUtf8(field.value))
                           .add("readable", cp1250ToUtf8(readableValue(field))));
    }
    return rows;
}

// Values as the register reads them, in UTF-8; the marks are UTF-8 already.
std::vector<DecodedField> readable(std::vector<DecodedField> fields) {
    // Works on its own copy, taken by value, so the decoded fields keep their code page 1250
    // values for other uses.
    for (DecodedField& field : fields) {
        field.value = cp1250ToUtf8(readableValue(field));
    }
    return fields;
}

std::string verdictWord(ReplyVerdict verdict) {
    // No default on purpose: a compiler that checks switches can then point out a verdict added
    // later. Broken leaves the switch and shares the last return, which also ends the function
    // properly for any other value.
    switch (verdict) {
    case ReplyVerdict::Accepted:
        return "done";
    case ReplyVerdict::Refused:
        return "refused";
    case ReplyVerdict::Broken:
        break;
    }
    return "not understood";
}

// The request goes out framed but otherwise as given, as the monitor's raw send does; the reply
// is decoded as the protocol view decodes it.
int send(CommandContext& context) {
    context.expectWords(1, 1, kSendUsage);
    // Refused before the port is opened, as a transcript's request is.
    const std::string payload = rawRequest(context.args()[0], "RAW");
    // An empty payload is refused apart from rawRequest(), still before the link is asked for.
    if (payload.empty()) {
        throw UsageError{"RAW must be a request, as '$c'"};
    }
    RegisterLink& link = context.registerLink();
    const std::string reply = link.session().sendRaw(payload);
    // An empty reply means that nothing came back, so it is raised as a timeout and does not reach
    // decodeReply(), whose Broken verdict is for bytes that came but made no sense.
    if (reply.empty()) {
        throw CommError{kErrorTimeout, "no reply to the raw request"};
    }
    const DecodedRequest request = decodeRequest(payload);
    // The payload goes along because a reply is decoded by the request it answers.
    const DecodedReply decoded = decodeReply(payload, reply);
    Result result;
    result.add("request", cp1250ToUtf8(payload))
        .add("code", cp1250ToUtf8(request.code))
        .add("name", request.name)
        .add("reply", cp1250ToUtf8(reply))
        .add("verdict", verdictWord(decoded.verdict));
    // A broken reply has no status worth showing, so the fields are left out; a program should
    // look at the verdict first. The answer line below keeps the same rule.
    if (decoded.verdict != ReplyVerdict::Broken) {
        result.add("status", std::int64_t{decoded.status})
            .add("statusText", cp1250ToUtf8(decoded.statusText));
    }
    result.add("fields", fieldRows(decoded.fields));
    result.line("> " + cp1250ToUtf8(request.code) + " " + request.name + " " +
                joinFields(readable(request.fields)));
    std::string answer = "< " + verdictWord(decoded.verdict);
    if (decoded.verdict != ReplyVerdict::Broken) {
        answer +=
            ", status " + std::to_string(decoded.status) + ": " + cp1250ToUtf8(decoded.statusText);
    }
    result.line(answer);
    if (!decoded.fields.empty()) {
        result.line("  " + joinFields(readable(decoded.fields)));
    } else if (decoded.verdict == ReplyVerdict::Broken) {
        // With nothing decoded, the reply's own text is all there is to show. An accepted or
        // refused reply without fields gets no such line, as its status has already said enough.
        result.line("  " + cp1250ToUtf8(reply));
    }
    context.output().result("send", result);
    switch (decoded.verdict) {
    case ReplyVerdict::Accepted:
        return kExitDone;
    case ReplyVerdict::Refused:
        return kExitRefused;
    case ReplyVerdict::Broken:
        break;
    }
    // A broken reply is printed like the others but exits as a link error would: the base plus the
    // sync error's number, which the help gives as 26.
    return kExitLinkBase + static_cast<int>(kErrorSync);
}

} // namespace

void addSendCommand(std::vector<CommandSpec>& specs) {
    specs.push_back({"send", kSendUsage,
                     "send one raw request, framed as the monitor's raw send does, and print the "
                     "reply decoded as the protocol view decodes it",
                     "RAW is the request's payload as text, for example '$c' or '$y1'$'\\x1f'.\n"
                     "A refused reply exits 3, a reply not understood 26 (sync error).",
                     send});
}

} // namespace dravlin::cli
