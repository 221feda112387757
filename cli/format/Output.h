#pragma once

#include "Result.h"

#include <cstdio>
#include <string>

namespace dravlin::cli {

// How a failure is reported: what kind, the code that goes with it and its text.
struct Failure {
    std::string kind; // "usage", "link", "refused", "stopped", "file", "differences"
    int code = 0;     // the engine's link error code, the register's status; 0 otherwise
    std::string text; // UTF-8
};

// Writes results for a person (lines on standard output, failures on standard error) or for a
// script (one JSON object a line on standard output, failures included).
class Output {
public:
    Output(bool json, std::FILE* out, std::FILE* err) : json_(json), out_(out), err_(err) {}

    bool json() const { return json_; }
    void result(const std::string& command, const Result& result);
    void failure(const std::string& command, const Failure& failure);
    // A note for a person on standard error, in both modes (a refused article of a load, a port
    // map line not understood): standard output keeps one object a result for scripts.
    void note(const std::string& text);

private:
    bool json_;
    std::FILE* out_;
    std::FILE* err_;
};

// A JSON string literal of UTF-8 text, control characters escaped.
std::string jsonString(const std::string& text);
// A result as one JSON object with the command's name first.
std::string jsonObject(const std::string& command, const Result& result);

} // namespace dravlin::cli
