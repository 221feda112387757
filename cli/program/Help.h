#pragma once

#include <string>

namespace dravlin::cli {

// The whole program's --help, and one command's.
std::string programHelp();
std::string commandHelp(const std::string& name);

} // namespace dravlin::cli
