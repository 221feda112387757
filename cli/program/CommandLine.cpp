/*
 * Splits the arguments into the program's own options, the command's name and the words left for
 * that command. Options are read from the left until the first argument that is not one, which
 * must be a known command. Problems are thrown as UsageError, so a returned Invocation has a known
 * command unless help or version was asked for alone.
 */
#include "CommandLine.h"

#include "Command.h"
#include "NetworkAddress.h"

#include <charconv>

namespace dravlin::cli {

namespace {

// "COM1".."COM99", any path, or a network address (tcp://, rfc2217://); none otherwise.
bool takePort(const std::string& value, LinkOptions& link) {
    // A value with this prefix is judged as a port number only and never tried as a path.
    if (value.rfind("COM", 0) == 0 || value.rfind("com", 0) == 0) {
        int number = 0;
        const char* begin = value.data() + 3;
        const char* end = value.data() + value.size();
        const auto [stop, error] = std::from_chars(begin, end, number);
        // The whole rest must be digits in range: "COM7" gives 7, while "COM", "COM7x", "COM0" and
        // "COM100" are refused.
        if (error != std::errc{} || stop != end || number < 1 || number > 99) {
            return false;
        }
        link.port = number;
        // Both branches set port and device together, so when --port is repeated the last one
        // replaces the earlier one entirely.
        link.device.clear();
        return true;
    }
    if (value.empty() || (value[0] != '/' && !dravlin::isNetworkAddress(value))) {
        return false;
    }
    link.port = 1;
    link.device = value;
    return true;
}

} // namespace

Invocation parseCommandLine(const std::vector<std::string>& args) {
    Invocation call;
    std::size_t at = 0;
    auto valueOf = [&](const std::string& option) -> std::string {
        if (at + 1 >= args.size()) {
            throw UsageError{option + " needs a value"};
        }
        // Moves the shared index onto the value; the loop's own step then passes it, so a value is
        // not read as an option.
        return args[++at];
    };
    for (; at < args.size(); ++at) {
        const std::string& arg = args[at];
        if (arg == "--port") {
            const std::string value = valueOf(arg);
            if (!takePort(value, call.link)) {
                throw UsageError{"--port takes COM1..COM99, a device path or a network address, "
                                 "not \"" +
                                 value + "\""};
            }
        } else if (arg == "--baud") {
            const std::string value = valueOf(arg);
            if (value != "19200" && value != "9600") {
                throw UsageError{"--baud takes 19200 or 9600, not \"" + value + "\""};
            }
            // Cannot throw, as only the two accepted spellings get this far.
            call.link.baud = std::stoi(value);
        } else if (arg == "--record") {
            call.link.recordFile = valueOf(arg);
        } else if (arg == "--json") {
            call.json = true;
        } else if (arg == "--help" || arg == "-h") {
            call.help = true;
        } else if (arg == "--version") {
            call.version = true;
        } else if (!arg.empty() && arg[0] == '-') {
            throw UsageError{"unknown option " + arg};
        } else {
            break;
        }
    }
    // Must come before args[at] is read below, since nothing is left to index here.
    if (at == args.size()) {
        if (call.help || call.version) {
            return call;
        }
        throw UsageError{"no command given; dravlin --help lists them"};
    }
    call.command = args[at];
    if (findCommandSpec(call.command) == nullptr) {
        throw UsageError{"unknown command \"" + call.command + "\"; dravlin --help lists them"};
    }
    call.words.assign(args.begin() + static_cast<std::ptrdiff_t>(at) + 1, args.end());
    // Help may also be asked for after the command's name. The word stays in the list, and other
    // words are left unjudged here.
    for (const std::string& word : call.words) {
        if (word == "--help" || word == "-h") {
            call.help = true;
        }
    }
    return call;
}

} // namespace dravlin::cli
