/*
 * Sends the requests of a recorded transcript to the register again, one after the other, and
 * compares what comes back with what was recorded. play() first settles what can be refused
 * without the register: the ignored fields, the transcript as a whole, and requests that cannot be
 * undone. Only then does it ask for the link, whose watcher gathers the bytes received since the
 * latest request frame into one string. After a step, replyFrameOf() picks the frame out of that
 * string and a mismatch is stored. The stored differences feed the result's rows and its text
 * lines, and decide the exit status.
 */
#include "Command.h"
#include "Cp1250Text.h"
#include "Errors.h"
#include "ExitCodes.h"
#include "FrameScanner.h"
#include "JobStep.h"
#include "ProgressLine.h"
#include "StopRequest.h"
#include "TranscriptPlay.h"

#include <fstream>

namespace dravlin::cli {

namespace {

constexpr const char* kPlayUsage =
    "play [--ignore CODE:FIELD]... [--allow-fiscalization] TRANSCRIPT";

// One mismatch, kept until the run is over: a difference does not stop the play, so the later
// requests still go out. play() stores at most one per request, which is what lets it count the
// matched requests by subtraction.
struct FoundDifference {
    std::size_t request = 0; // from 1
    // Already UTF-8, as play() converts the payload's first two bytes when it stores them; the
    // text functions join it as it is.
    std::string code;
    ReplyDifference where;
};

// Takes its wording from differsFromTranscript() instead of spelling it here, since the command's
// help promises the same line as dravlin-sim --replay prints.
std::string firstText(const FoundDifference& found) {
    return "play: " + differsFromTranscript(found.request, found.code, found.where.line,
                                            found.where.byte, found.where.expected,
                                            found.where.received);
}

std::string laterText(const FoundDifference& found) {
    return "  request " + std::to_string(found.request) + " (" + found.code + "), line " +
           std::to_string(found.where.line) + ", byte " + std::to_string(found.where.byte) +
           ": expected " + found.where.expected + ", got " + found.where.received;
}

// The reply frame among the bytes received since the request went out.
std::string replyFrameOf(const std::string& received) {
    // Stays empty when no whole frame came in, which play() takes as no reply.
    std::string frame;
    // A new scanner for each call, so half a frame left by an earlier request cannot run into this
    // reply.
    for (const FrameScanner::Piece& piece : FrameScanner{}.feed(received)) {
        if (piece.kind == FrameScanner::Kind::Frame) {
            // Assigned, not appended: when the bytes hold two frames, the later one is returned.
            frame = piece.bytes;
        }
    }
    return frame;
}

// Read and checked whole before the register is reached: a transcript that cannot be played
// sends nothing.
PlayScript loadScript(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw FileError{path + ": the transcript cannot be opened"};
    }
    const TranscriptContent content = readTranscript(in);
    // readTranscript() and playScriptOf() hand back an error text and do not throw for it here, so
    // both texts must be looked at before the steps are used. A file that does not open is a
    // FileError, bad content a UsageError.
    if (!content.error.empty()) {
        throw UsageError{path + ", " + content.error};
    }
    PlayScript script = playScriptOf(content);
    if (!script.error.empty()) {
        throw UsageError{path + ", " + script.error};
    }
    return script;
}

// Stops at the first step for which irreversibleCode() gives a code. It goes over the steps before
// play() asks for the link, so one such request at the end of a transcript also keeps the harmless
// ones before it from being sent.
void refuseIrreversible(const std::string& path, const PlayScript& script) {
    for (const PlayStep& step : script.steps) {
        if (const std::optional<std::string> code = irreversibleCode(step.payload)) {
            throw UsageError{path + ", line " + std::to_string(step.line) + ": " + *code +
                             " cannot be undone on a register; --allow-fiscalization plays it"};
        }
    }
}

int play(CommandContext& context) {
    // The flag and the options are taken before expectWords() counts, so the transcript's path is
    // the one word left.
    const bool fiscalization = context.takeFlag("--allow-fiscalization");
    // --ignore only adds to the default fields; nothing on the command line takes one of them
    // away.
    std::vector<IgnoredField> ignored = defaultIgnoredFields();
    for (const std::string& text : context.takeOption("--ignore")) {
        const std::optional<IgnoredField> field = parseIgnoredField(text);
        if (!field) {
            throw UsageError{"--ignore takes CODE:FIELD, as $c:hour or $o:*"};
        }
        if (const std::string problem = ignoredFieldProblem(*field); !problem.empty()) {
            throw UsageError{problem};
        }
        ignored.push_back(*field);
    }
    context.expectWords(1, 1, kPlayUsage);
    const PlayScript script = loadScript(context.args()[0]);
    if (!fiscalization) {
        refuseIrreversible(context.args()[0], script);
    }

    RegisterLink& link = context.registerLink();
    // Must be declared before scope: locals are destroyed in reverse order, so the watcher, which
    // holds a reference to this string, is removed while the string still exists.
    std::string received;
    // The link outlives this job: it must not call back into it once the job has ended, however
    // it ends.
    struct WatcherScope {
        RegisterLink& link;
        ~WatcherScope() { link.setWatcher({}); }
    } scope{link};
    link.setWatcher([&received](const LineEvent& event) {
        if (event.direction == LineDirection::Received) {
            received += event.bytes;
        } else if (event.bytes.size() >= 2 && event.bytes[0] == 0x1B) {
            // A sent piece of two or more bytes that begins with 0x1B is a request frame, and what
            // came before it belongs to an earlier exchange. Shorter sent pieces, such as a single
            // control byte, must not clear the string, or a reply would be lost halfway. If a
            // frame is sent twice, only what follows the second is compared.
            received.clear();
        }
    });
    std::vector<FoundDifference> differences;
    const std::size_t total = script.steps.size();
    {
        ProgressLine progress(stderr, total, "zahteva");
        for (std::size_t i = 0; i < total; ++i) {
            // Looked at between two requests, so a stop does not cut an exchange in half. At i = 3
            // three requests have been played, and that is the count reported.
            if (stopRequested()) {
                throw JobStopped{i, total};
            }
            const PlayStep& step = script.steps[i];
            // The recorded request as it stands, with the engine's waiting and polling.
            runJobPart(i, total, [&] { link.session().execute(step.payload, {}); });
            const std::string frame = replyFrameOf(received);
            std::optional<ReplyDifference> where;
            // A step with a recorded reply is compared even when the frame is empty, so a missing
            // answer counts as a difference. A step recorded without a reply expects silence: a
            // frame that comes anyway is reported at byte 1, against the request's own line
            // because there is no reply line to name.
            if (step.reply) {
                where = compareReply(step.payload, *step.reply, frame, ignored);
            } else if (!frame.empty()) {
                where = ReplyDifference{1, step.line, "no reply", describeByte(frame[0])};
            }
            if (where) {
                // Requests are counted from 1 in the output, so step 0 is request 1.
                differences.push_back({i + 1, cp1250ToUtf8(step.payload.substr(0, 2)), *where});
            }
            progress.advance(i + 1);
        }
    }
    Result result;
    std::vector<Result> rows;
    for (const FoundDifference& found : differences) {
        rows.push_back(Result{}
                           .add("request", static_cast<std::int64_t>(found.request))
                           .add("code", found.code)
                           .add("line", std::int64_t{found.where.line})
                           .add("byte", static_cast<std::int64_t>(found.where.byte))
                           .add("expected", found.where.expected)
                           .add("received", found.where.received));
    }
    // One difference at most per request makes the subtraction right: 10 requests with 2
    // differences give 8 matched.
    result.add("requests", static_cast<std::int64_t>(total))
        .add("matched", static_cast<std::int64_t>(total - differences.size()))
        .add("clean", differences.empty())
        .add("differences", rows);
    if (differences.empty()) {
        result.line("play: clean, all " + std::to_string(total) +
                    " requests matched the transcript");
    } else {
        result.line(firstText(differences.front()));
        if (differences.size() > 1) {
            result.line("later differences:");
            for (std::size_t i = 1; i < differences.size(); ++i) {
                result.line(laterText(differences[i]));
            }
        }
        result.line("play: " + std::to_string(differences.size()) + " of " + std::to_string(total) +
                    " replies differ");
    }
    context.output().result("play", result);
    // Differences are a result, not an error: the full report is printed first and only the exit
    // status tells a script about them.
    return differences.empty() ? kExitDone : kExitDifferences;
}

} // namespace

void addPlayCommand(std::vector<CommandSpec>& specs) {
    specs.push_back(
        {"play", kPlayUsage,
         "send the requests of a recorded transcript again and compare every reply with the "
         "recorded one",
         "TRANSCRIPT comes from trelvanda --record, the Protokol window or\n"
         "dravlin --record. Only its request frames are sent again, one after the\n"
         "other, each when the last was answered. The transcript is checked whole\n"
         "first: a bad line is refused with its number before anything is sent.\n"
         "Fields that change by nature are compared by form (a number for a number):\n"
         "the clock's $c:year, $c:month, $c:day, $c:hour and $c:minute. --ignore\n"
         "CODE:FIELD adds one, by the field's name in the protocol view ($o:price),\n"
         "or every field of a reply (CODE:*); an ignored text field ($o:name) is not\n"
         "compared at all. A code or field no reply has is a usage error.\n"
         "The first difference is printed as dravlin-sim --replay prints it (request\n"
         "number, code, transcript line, byte, expected and received), then every\n"
         "later one. Exit 0 when every reply matched, 1 when some differ, 11-30 for a\n"
         "link error.\n"
         "Every request must be one frame's: one holding ESC, a backslash, NUL, XON or\n"
         "XOFF is refused with its line before the port is opened.\n"
         "A transcript that fiscalizes the register (#k), writes its fiscal memory's\n"
         "identifier (#u), or prints a daily report (#z) or writes tax rates (#v), which\n"
         "a fiscal register keeps in its fiscal memory for good, is refused, as none can\n"
         "be undone, unless --allow-fiscalization is given.",
         play});
}

} // namespace dravlin::cli
