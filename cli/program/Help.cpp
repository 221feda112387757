/*
 * Builds the help texts: one for the whole program, one for a single command. Both draw on the
 * command specs for usage and summary and end with the same table of exit codes, so a command
 * added to the specs appears in the help without a change here. Running text is filled to the
 * terminal's width by one helper, while the fixed blocks are laid out by hand.
 */
#include "Help.h"

#include "Command.h"

#include <algorithm>

namespace dravlin::cli {

namespace {

constexpr const char* kExitCodes =
    "Exit status:\n"
    "  0      done\n"
    "  1      play: some reply differed from the recorded one\n"
    "  2      the command line or the transcript could not be understood\n"
    "  3      the register refused a command (its status code and text are printed)\n"
    "  4      stopped with Ctrl+C between two register commands\n"
    "  5      a file could not be read or written (the transcript of --record included)\n"
    "  6      articles load or restore: lines of the file could not be read and were left\n"
    "         out (3 when the register also refused an article)\n"
    "  11-30  a link error: 10 plus the engine's code (11 the port cannot be opened,\n"
    "         20 timeout, 26 sync error, 27 checksum error, ...)\n";

// Words filled into lines of at most kWidth columns, each line indented.
std::string wrapped(const std::string& text, const std::string& indent) {
    constexpr std::size_t kWidth = 80;
    std::string out;
    std::string line = indent;
    std::size_t at = 0;
    while (at < text.size()) {
        // The min turns "no more spaces" into the end of the text, so the last word is taken like
        // the others.
        const std::size_t space = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, space - at);
        // The added 1 is the space before the word: on a line of 75 columns a 4-letter word still
        // fits at 80, a 5-letter one starts a new line. The first test stops a break on a line
        // that holds only its indent, so a word too long for any line stands alone, uncut, instead
        // of leaving an empty line before it.
        if (line.size() > indent.size() && line.size() + 1 + word.size() > kWidth) {
            out += line + "\n";
            line = indent;
        }
        line += (line.size() > indent.size() ? " " : "") + word;
        // Steps over the space; after the last word this lands past the end and stops the loop.
        at = space + 1;
    }
    // The last line is still unwritten when the loop ends. Empty text therefore gives one line
    // with just the indent.
    return out + line + "\n";
}

} // namespace

std::string programHelp() {
    std::string text =
        "Usage: dravlin [--port COMn|DEVICE|ADDRESS] [--baud 19200|9600] [--record FILE] [--json]\n"
        "               COMMAND [ARGUMENTS]\n"
        "\n"
        "The tester's everyday jobs on a Dravlin register from a shell. Every command logs on\n"
        "first, as \"Povezi\" does, and sends the same bytes as the tester's screen for its job.\n"
        "\n"
        "Options:\n"
        "  --port COMn|DEVICE|ADDRESS\n"
        "                      COMn resolves as in every program of ours: DRAVLIN_COMn, then the\n"
        "                      port map (~/.config/dravlin/ports), then /dev/ttyS<n-1>; a path\n"
        "                      names the device itself, tcp://HOST:PORT or rfc2217://HOST:PORT\n"
        "                      a register on the network (default COM1)\n"
        "  --baud 19200|9600   line speed (default 19200)\n"
        "  --record FILE       write everything that crosses the line to a transcript, as\n"
        "                      trelvanda --record does\n"
        "  --json              one JSON object a line for each result and each error\n"
        "  --help, --version\n"
        "\n"
        "Commands (dravlin COMMAND --help for one of them):\n";
    for (const CommandSpec& spec : allCommandSpecs()) {
        // The summary is set six columns in, under a usage line that starts at two.
        text += "  " + std::string(spec.usage) + "\n" + wrapped(spec.summary, "      ");
    }
    text += "\n" +
            wrapped("Long jobs (articles read, load and restore, memory, logo, play) show a "
                    "progress line on a terminal and nothing on a pipe. Ctrl+C stops them "
                    "between two register commands and prints \"stopped after N / M\"; what "
                    "was sent stays sent. A second Ctrl+C ends the program at once.",
                    "") +
            "\n";
    text += kExitCodes;
    return text;
}

// An unknown name gives an empty string, so the caller can tell it from a real help text.
std::string commandHelp(const std::string& name) {
    const CommandSpec* spec = findCommandSpec(name);
    if (spec == nullptr) {
        return {};
    }
    // The full stop is added here and not in the program's list, so a summary that ended in one
    // would show two.
    std::string text = "Usage: dravlin [options] " + std::string(spec->usage) + "\n\n" +
                       wrapped(std::string(spec->summary) + ".", "");
    // Details are a C string and must not be null; an empty one leaves out the paragraph along
    // with its blank line. They are printed as written, without wrapping, so their line breaks are
    // their own.
    if (*spec->details != '\0') {
        text += "\n" + std::string(spec->details) + "\n";
    }
    return text + "\n" + kExitCodes;
}

} // namespace dravlin::cli
