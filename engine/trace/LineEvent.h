#pragma once

#include <cstdint>
#include <string>

namespace dravlin {

enum class LineDirection { Sent, Received };

// One run of bytes that crossed the line in one direction: a write, or what one read brought.
struct LineEvent {
    std::int64_t ms = 0; // since the recording or the view started
    LineDirection direction = LineDirection::Sent;
    std::string bytes;
};

} // namespace dravlin
