#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace dravlin::cli {

// Runs one command line to its exit status: results and failures written as asked (human or
// JSON), every failure mapped to its exit status.
int runCommandLine(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

} // namespace dravlin::cli
