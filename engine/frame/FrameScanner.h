#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dravlin {

// Finds frames in a stream of bytes as they arrive, in pieces of any size. The engine, the
// emulator, the replay and the protocol view all cut the line with it, so they see the same
// frames.
//
// A frame starts at ESC P and ends at the first backslash after it: there is no escaping, so a
// backslash inside a frame ends it there, and the rest is stray. A fresh ESC P inside a frame
// starts a new one (the sender gave up on the old one, which comes out cut). A frame that reaches
// kMaxFrameBytes without its end comes out cut, and what follows it is stray up to the next ESC P.
class FrameScanner {
public:
    // Far above any frame of the protocol (the longest, the advertising lines or a memory chunk,
    // is about 300 bytes), so only a line that never stops talking reaches it.
    static constexpr std::size_t kMaxFrameBytes = 1024;

    enum class Kind {
        Frame, // ESC P up to and including the first backslash
        Stray, // a run of bytes outside frames: state bytes, ENQ, noise, a frame's late tail
        Cut    // a frame begun and never ended: a fresh ESC P came, it outgrew the bound, or
               // the input ended
    };

    struct Piece {
        Kind kind;
        std::string bytes;
        bool operator==(const Piece&) const = default;
    };

    // The pieces these bytes complete, in line order. A frame begun and not ended, and a last ESC
    // that may begin one, are held for the next call.
    std::vector<Piece> feed(std::string_view bytes);

    // The input has ended: what is held comes out, a frame begun as Cut and a lone ESC as Stray.
    std::vector<Piece> finish();

    // What is held: a frame begun (ESC P and what followed), a lone ESC, or nothing.
    const std::string& held() const { return held_; }
    bool inFrame() const { return held_.size() >= 2; }

private:
    void endStray(std::vector<Piece>& pieces);

    std::string held_;
    std::string stray_;
};

// One read of the engine, cut by the frame rule: the last frame that began in it (ended, or cut
// by the read's end or a fresh ESC P) and the stray bytes around it.
struct ReplyRead {
    std::string frame;
    std::string stray;
};
ReplyRead scanReply(std::string_view read);

// What of one read the engine takes for the reply frame: the last frame that began in it; the
// whole read when no frame began in it (it then fails the frame checks as it stands).
std::string replyFrameIn(std::string_view read);

} // namespace dravlin
