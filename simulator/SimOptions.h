#pragma once

#include "FaultPlan.h"

#include <string>
#include <vector>

namespace dravlin::sim {

// The command line of dravlin-sim.
struct SimOptions {
    int baud = 0;      // 0: bytes leave as fast as the terminal takes them
    int busyMs = 4000; // long enough that a tester sees ENQ polling
    FaultPlan faults;
    std::string roll = "-"; // "-" is standard output
    std::string linkFile;   // empty: no symbolic link
    int articles = 20;
    bool help = false;
};

struct ParsedOptions {
    SimOptions options;
    std::string error; // empty when the command line was good
};

ParsedOptions parseOptions(const std::vector<std::string>& args);

std::string helpText();

} // namespace dravlin::sim
