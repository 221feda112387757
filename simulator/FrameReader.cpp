/*
 * Splits the incoming bytes into ENQ events and whole frames. The state outlives each call, so a
 * frame, or even its opening ESC P, may be spread over several feeds.
 */
#include "FrameReader.h"

#include "Text.h"

namespace dravlin::sim {

std::vector<LineEvent> FrameReader::feed(const std::string& bytes) {
    std::vector<LineEvent> events;
    for (char c : bytes) {
        const bool startsFrame = !inFrame_ && escSeen_ && c == ctl::P;
        // Updated only after startsFrame is worked out, which needs to know about the byte before.
        escSeen_ = c == ctl::ESC;
        if (startsFrame) {
            inFrame_ = true;
            frame_ = {ctl::ESC, ctl::P};
            continue;
        }
        if (!inFrame_) {
            if (c == ctl::ENQ) {
                events.push_back({LineEvent::Kind::Enquiry, {}});
            }
            continue;
        }
        frame_ += c;
        if (c == ctl::Backslash) {
            events.push_back({LineEvent::Kind::Frame, std::move(frame_)});
            frame_.clear();
            inFrame_ = false;
        } else if (frame_.size() > kMaxFrame) {
            frame_.clear();
            inFrame_ = false;
        }
    }
    return events;
}

} // namespace dravlin::sim
