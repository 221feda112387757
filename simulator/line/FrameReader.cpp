#include "FrameReader.h"

#include "Text.h"

namespace dravlin::sim {

std::vector<RegisterInput> FrameReader::feed(const std::string& bytes) {
    std::vector<RegisterInput> events;
    for (FrameScanner::Piece& piece : scanner_.feed(bytes)) {
        switch (piece.kind) {
        case FrameScanner::Kind::Frame:
            events.push_back({RegisterInput::Kind::Frame, cutBefore_ + piece.bytes});
            cutBefore_.clear();
            break;
        case FrameScanner::Kind::Stray:
            cutBefore_.clear();
            for (const char c : piece.bytes) {
                if (c == ctl::ENQ) {
                    events.push_back({RegisterInput::Kind::Enquiry, {}});
                }
            }
            break;
        case FrameScanner::Kind::Cut:
            // Cut by a fresh ESC P: the part before it belongs to the frame that follows. Cut by
            // the bound: nothing of it is a request.
            if (piece.bytes.size() < FrameScanner::kMaxFrameBytes &&
                cutBefore_.size() < FrameScanner::kMaxFrameBytes) {
                cutBefore_ += piece.bytes;
            } else {
                cutBefore_.clear();
            }
            break;
        }
    }
    return events;
}

} // namespace dravlin::sim
