#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace dravlin::sim {

// What the register makes of the bytes coming in from the line.
struct LineEvent {
    enum class Kind { Enquiry, Frame };
    Kind kind;
    std::string frame; // the whole frame, ESC P ... backslash, for Kind::Frame
};

// Finds ENQ bytes and frames in the incoming byte stream. A frame starts with ESC P and ends at
// the first backslash; an ESC P inside a frame is part of it, never the start of another (it may
// come from a text the sender was given), and the register refuses such a frame whole. Bytes
// outside frames other than ENQ (ACK, NAK, line noise) are ignored, and a frame that grows past
// any sensible size is dropped.
class FrameReader {
public:
    static constexpr std::size_t kMaxFrame = 64 * 1024;

    std::vector<LineEvent> feed(const std::string& bytes);
    bool inFrame() const { return inFrame_; }

private:
    bool inFrame_ = false;
    bool escSeen_ = false;
    std::string frame_;
};

} // namespace dravlin::sim
