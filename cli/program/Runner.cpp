/*
 * Turns an argument list into one exit status. Version and help are answered straight after
 * parsing; otherwise the named command runs on a CommandContext that shares the one Output.
 * Commands report trouble by throwing, and the handlers turn each listed exception type into a
 * Failure and its exit code. An exception of another type passes on to the caller.
 */
#include "Runner.h"

#include "Command.h"
#include "CommandLine.h"
#include "Cp1250Text.h"
#include "Errors.h"
#include "ExitCodes.h"
#include "Help.h"
#include "JobStep.h"
#include "StopRequest.h"
#include "TextField.h"

namespace dravlin::cli {

namespace {

constexpr const char* kVersion = "dravlin 1.0";

Failure linkFailure(const CommError& error) {
    std::string text = "greska veze " + std::to_string(error.code) + ": " +
                       cp1250ToUtf8(linkErrorText(error.code));
    if (!error.detail.empty()) {
        text += " (" + error.detail + ")";
    }
    return {"link", error.code, text};
}

// With a table larger than 3, code 3 gives kExitLinkBase + 3; zero, negative codes and
// kLinkErrorCount or above give kExitLinkBase alone, so an odd code cannot run into another status
// range.
int exitForLink(int code) {
    // A code outside the engine's table still says "link error".
    return kExitLinkBase + (code >= 1 && code < kLinkErrorCount ? code : 0);
}

} // namespace

int runCommandLine(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    Invocation call;
    // JSON is asked for before anything can fail, so a usage error is an object too.
    bool json = false;
    // Scans the raw arguments because parsing may throw before call is filled; the flag counts in
    // any position.
    for (const std::string& arg : args) {
        json = json || arg == "--json";
    }
    Output output(json, out, err);
    try {
        call = parseCommandLine(args);
    } catch (const UsageError& usage) {
        // The command name is empty here because call was never assigned.
        output.failure("", {"usage", 0, usage.text});
        return kExitUsage;
    }
    if (call.version) {
        std::fprintf(out, "%s\n", kVersion);
        return kExitDone;
    }
    if (call.help) {
        const std::string text = call.command.empty() ? programHelp() : commandHelp(call.command);
        std::fputs(text.c_str(), out);
        return kExitDone;
    }
    CommandContext context(call.link, call.words, output);
    try {
        const int done = findCommandSpec(call.command)->run(context);
        // The job ran once and its result stands; the record the user asked for is not whole.
        if (const std::string problem = context.transcriptProblem(); !problem.empty()) {
            // This replaces the command's own status, so a finished job still exits with
            // kExitFile.
            output.failure(call.command, {"file", 0, problem + "; the transcript is not whole"});
            return kExitFile;
        }
        return done;
    } catch (const UsageError& usage) {
        output.failure(call.command, {"usage", 0, usage.text});
        return kExitUsage;
    } catch (const FileError& file) {
        output.failure(call.command, {"file", 0, file.text});
        return kExitFile;
    } catch (const CommError& error) {
        output.failure(call.command, linkFailure(error));
        return exitForLink(error.code);
    } catch (const LinkLostInJob& lost) {
        // Done 3 of 10 ends the text with "; uradjeno 3 / 10"; a total of 0 leaves just ";
        // uradjeno 3". The exit status is that of a plain link error.
        Failure failure = linkFailure(lost.error);
        failure.text += "; uradjeno " + std::to_string(lost.done);
        if (lost.total > 0) {
            failure.text += " / " + std::to_string(lost.total);
        }
        output.failure(call.command, failure);
        return exitForLink(lost.error.code);
    } catch (const Refusal& refusal) {
        output.failure(call.command,
                       {"refused", refusal.status,
                        "kasa je odbila komandu, status " + std::to_string(refusal.status) + ": " +
                            cp1250ToUtf8(statusText(refusal.status))});
        return kExitRefused;
    } catch (const JobStopped& stopped) {
        std::string text = "stopped after " + std::to_string(stopped.done);
        if (stopped.total > 0) {
            text += " / " + std::to_string(stopped.total);
        }
        output.failure(call.command, {"stopped", 0, text});
        return kExitStopped;
    } catch (const TextFieldError& field) {
        output.failure(call.command, {"usage", 0, field.message()});
        return kExitUsage;
    } catch (const ECRStringError& error) {
        // Only the code is carried over, so the text has no detail in parentheses.
        output.failure(call.command, linkFailure(CommError{error.code}));
        return exitForLink(error.code);
    }
}

} // namespace dravlin::cli
