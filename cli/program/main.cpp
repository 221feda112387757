/*
 * Installs the stop handler first, then passes the arguments, without the program name, to
 * runCommandLine.
 */
#include "Runner.h"
#include "StopRequest.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    dravlin::cli::installStopHandler();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return dravlin::cli::runCommandLine(args, stdout, stderr);
}
