#pragma once

#include "Records.h"

#include <string>
#include <utility>

// How the tests write what a command sends: payloads in a readable notation, dates in one call.
namespace testkit {

// A payload written readably: <US>, <LF> and <TAB> stand for the terminator bytes, <T> for
// `carried`, the text under test (put in last, so that its own bytes are never read as marks).
inline std::string wire(std::string text, const std::string& carried = {}) {
    const std::pair<const char*, std::string> marks[] = {
        {"<US>", "\x1F"}, {"<LF>", "\n"}, {"<TAB>", "\t"}, {"<T>", carried}};
    for (const auto& [mark, bytes] : marks) {
        for (auto at = text.find(mark); at != std::string::npos;
             at = text.find(mark, at + bytes.size())) {
            text.replace(at, std::string(mark).size(), bytes);
        }
    }
    return text;
}

// A register time; the year counts from 2000, as the register's does.
inline dravlin::ClockRecord at(int year, int month, int day, int hour, int minute) {
    return {.hour = hour, .minute = minute, .day = day, .month = month, .year = year};
}

} // namespace testkit
