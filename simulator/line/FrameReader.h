#pragma once

#include "FrameScanner.h"

#include <string>
#include <vector>

namespace dravlin::sim {

// What the register makes of the bytes coming in from the line.
struct RegisterInput {
    enum class Kind { Enquiry, Frame };
    Kind kind;
    std::string frame; // the whole frame, ESC P ... backslash, for Kind::Frame
};

// Finds ENQ bytes and frames in the incoming byte stream, with the engine's frame scanner: a frame
// starts with ESC P and ends at the first backslash. An ESC P inside a frame starts no command of
// its own (it may come from a text the sender was given): what came before it and the frame it
// seems to start are handed on as one frame, which the register refuses whole. Bytes outside
// frames other than ENQ (ACK, NAK, line noise), and frames that outgrew the bound, are ignored.
class FrameReader {
public:
    std::vector<RegisterInput> feed(const std::string& bytes);
    bool inFrame() const { return scanner_.inFrame(); }

private:
    FrameScanner scanner_;
    std::string cutBefore_; // frames cut by an ESC P, waiting for the frame it began
};

} // namespace dravlin::sim
