#pragma once

#include "CommandParam.h"

#include <cstddef>
#include <string>

namespace dravlin {

// Two upper-case hex digits of 0xFF XOR every payload byte.
std::string checksum(const std::string& payload);

// ESC P payload checksum ESC backslash.
std::string wrapFrame(const std::string& payload);

// The payload of a received frame. Only the checksum digits are checked:
// 1..3 bytes raise ECRStringError 1, a mismatch raises CommError 17; empty gives empty.
std::string unwrapFrame(const std::string& received);

// The command code followed by every parameter's value and terminator. A code that is not one
// frame's request (checkRawRequest) or a value that is not a text (checkParams) raises
// TextFieldError.
std::string buildRequest(const std::string& code, const ParamList& params);

enum class ReplyKind { Accepted, ErrorReply, Broken };

// Which of the echo rules a reply payload satisfies for the request code (only its first two
// characters count). Reads with charAt, so a payload too short for a rule raises ECRStringError.
ReplyKind classifyReply(const std::string& code, const std::string& reply);

} // namespace dravlin
