#pragma once

#include "RegisterLink.h"

#include <optional>
#include <string>
#include <vector>

namespace dravlin::cli {

// The program's own options, before the command's name, and the command's words after it.
struct Invocation {
    LinkOptions link;
    bool json = false;
    bool help = false;
    bool version = false;
    std::string command;
    std::vector<std::string> words;
};

// @throws UsageError for an unknown option, a bad value or a missing command
Invocation parseCommandLine(const std::vector<std::string>& args);

} // namespace dravlin::cli
