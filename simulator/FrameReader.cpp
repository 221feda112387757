#include "FrameReader.h"

#include "Text.h"

namespace dravlin::sim {

std::vector<LineEvent> FrameReader::feed(const std::string& bytes) {
    std::vector<LineEvent> events;
    for (FrameScanner::Piece& piece : scanner_.feed(bytes)) {
        switch (piece.kind) {
        case FrameScanner::Kind::Frame:
            events.push_back({LineEvent::Kind::Frame, std::move(piece.bytes)});
            break;
        case FrameScanner::Kind::Stray:
            for (const char c : piece.bytes) {
                if (c == ctl::ENQ) {
                    events.push_back({LineEvent::Kind::Enquiry, {}});
                }
            }
            break;
        case FrameScanner::Kind::Cut:
            break;
        }
    }
    return events;
}

} // namespace dravlin::sim
