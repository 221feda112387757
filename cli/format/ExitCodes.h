#pragma once

namespace dravlin::cli {

// What a script learns from the exit status alone. Kept in step with --help and the manual page.
enum ExitCode : int {
    kExitDone = 0,
    kExitDifferences = 1, // play: some reply differed from the recorded one
    kExitUsage = 2,       // the command line, or a transcript, could not be understood
    kExitRefused = 3,     // the register refused a command (its status says why)
    kExitStopped = 4,     // Ctrl+C between two register commands
    kExitFile = 5,        // a file named on the command line could not be read or written
    kExitLeftOut = 6,     // articles load/restore: lines of the file were left out, unread
    // A link error: this plus the engine's code (1..20), so 20 is "Timeout error" (10).
    kExitLinkBase = 10,
};

} // namespace dravlin::cli
