#pragma once

#include "FrameScanner.h"

#include <string>
#include <vector>

namespace dravlin::sim {

// What the register makes of the bytes coming in from the line.
struct LineEvent {
    enum class Kind { Enquiry, Frame };
    Kind kind;
    std::string frame; // the whole frame, ESC P ... backslash, for Kind::Frame
};

// Finds ENQ bytes and frames in the incoming byte stream, with the engine's frame scanner: a frame
// starts with ESC P and ends at the first backslash; a fresh ESC P inside a frame starts over (the
// sender gave up on the old one). Bytes outside frames other than ENQ (ACK, NAK, line noise), and
// frames given up, are ignored.
class FrameReader {
public:
    std::vector<LineEvent> feed(const std::string& bytes);
    bool inFrame() const { return scanner_.inFrame(); }

private:
    FrameScanner scanner_;
};

} // namespace dravlin::sim
