#pragma once

#include <string>

namespace dravlin::sim {

// An accepted reply as the tester checks it: "#" and "*" commands are echoed with their own letter,
// "$" and "%" commands with the letter in upper case; the data follows.
std::string acceptedReply(const std::string& code, const std::string& data = {});

// "#", "Z", the first character of the request's code, LF, the status in decimal, US.
std::string errorReply(char codeChar, int status);

} // namespace dravlin::sim
