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
    std::string logoDir;    // empty: defaultLogoDir()
    std::string replay;     // a line transcript to play the register's side of; empty: none
    std::string listen;     // ADDRESS:PORT to take TCP connections on; empty: the terminal only
    int articles = 20;
    bool help = false;
};

struct ParsedOptions {
    SimOptions options;
    std::string error; // empty when the command line was good
};

ParsedOptions parseOptions(const std::vector<std::string>& args);

std::string helpText();

// Where the confirmed logo goes without --logo-dir: dravlin-sim-logo in the system's temporary
// folder ($TMPDIR or /tmp).
std::string defaultLogoDir();

// The file in the logo folder that every confirmed logo replaces.
inline constexpr const char* kLogoFileName = "logo.pbm";

} // namespace dravlin::sim
