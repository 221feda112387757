/*
 * Cuts a byte stream into whole frames, cut frames and stray runs, and picks the reply out of a
 * single read. The length of held_ is the state: empty outside a frame, one for an ESC that may
 * begin one, two or more inside. It lasts between feed calls, while stray_ is emptied before feed
 * returns.
 */
#include "FrameScanner.h"

#include "Text.h"

namespace dravlin {

std::vector<FrameScanner::Piece> FrameScanner::feed(std::string_view bytes) {
    std::vector<Piece> pieces;
    for (const char c : bytes) {
        if (held_.size() == 1) {
            if (c == ctl::P) {
                // Stray bytes go out before the frame begins, which keeps the pieces in line
                // order.
                endStray(pieces);
                held_ += c;
                continue;
            }
            // The ESC began nothing; the byte after it may begin a frame itself.
            stray_ += ctl::ESC;
            held_.clear();
        }
        if (held_.empty()) {
            if (c == ctl::ESC) {
                held_ = c;
            } else {
                stray_ += c;
            }
            continue;
        }
        if (c == ctl::P && held_.back() == ctl::ESC) {
            // The ESC already held belongs to the new frame, so it is taken off the old one.
            held_.pop_back();
            pieces.push_back({Kind::Cut, std::move(held_)});
            held_ = {ctl::ESC, ctl::P};
            continue;
        }
        held_ += c;
        // Tested before the size, so a backslash as byte 1024 still gives a whole frame.
        if (c == ctl::Backslash) {
            pieces.push_back({Kind::Frame, std::move(held_)});
            held_.clear();
        } else if (held_.size() >= kMaxFrameBytes) {
            pieces.push_back({Kind::Cut, std::move(held_)});
            held_.clear();
        }
    }
    endStray(pieces);
    return pieces;
}

std::vector<FrameScanner::Piece> FrameScanner::finish() {
    std::vector<Piece> pieces;
    if (!held_.empty()) {
        pieces.push_back({inFrame() ? Kind::Cut : Kind::Stray, std::move(held_)});
        held_.clear();
    }
    return pieces;
}

void FrameScanner::endStray(std::vector<Piece>& pieces) {
    if (!stray_.empty()) {
        pieces.push_back({Kind::Stray, std::move(stray_)});
        stray_.clear();
    }
}

ReplyRead scanReply(std::string_view read) {
    FrameScanner scanner;
    std::vector<FrameScanner::Piece> pieces = scanner.feed(read);
    for (FrameScanner::Piece& piece : scanner.finish()) {
        pieces.push_back(std::move(piece));
    }
    ReplyRead scanned;
    for (FrameScanner::Piece& piece : pieces) {
        if (piece.kind == FrameScanner::Kind::Stray) {
            scanned.stray += piece.bytes;
        } else {
            // Later pieces overwrite earlier ones, so a frame cut by the end of the read wins over
            // a whole one before it.
            scanned.frame = std::move(piece.bytes);
        }
    }
    return scanned;
}

std::string replyFrameIn(std::string_view read) {
    ReplyRead scanned = scanReply(read);
    return scanned.frame.empty() ? std::move(scanned.stray) : std::move(scanned.frame);
}

} // namespace dravlin
