#pragma once

#include <cctype>
#include <string>

// The reply payloads a register gives, for the fakes that play one and the tests that script them.
namespace testkit {

inline const std::string ENQ = "\x05";
inline const std::string ESC = "\x1B";
inline const std::string US = "\x1F";
inline const std::string LF = "\n";
inline const std::string TAB = "\t";

// The reply of a register that accepts the request: "$" and "%" commands answer with the letter
// in upper case, "#" and "*" commands echo the code.
inline std::string accepted(const std::string& request, const std::string& data = {}) {
    const char prefix = request.at(0);
    const char letter = request.at(1);
    if (prefix == '$' || prefix == '%') {
        return std::string{prefix, static_cast<char>(std::toupper(letter))} + data;
    }
    return std::string{prefix, letter} + data;
}

// The error reply with a status code.
inline std::string refused(const std::string& request, int status) {
    return std::string{'#', 'Z', request.at(0)} + LF + std::to_string(status) + US;
}

} // namespace testkit
