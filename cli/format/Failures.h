#pragma once

#include <string>

namespace dravlin::cli {

// How a command ends other than done, besides the engine's own CommError and the stop (each has
// its exit status, ExitCodes.h).

// The command line could not be understood; the text says what to change.
struct UsageError {
    std::string text;
};

// A file named on the command line could not be read or written.
struct FileError {
    std::string text;
};

// A command the register refused, with its status.
struct Refusal {
    int status = 0;
};

} // namespace dravlin::cli
