#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace dravlin::sim {

// What can go wrong with one frame on the line. Silence and the hang-up are not among them: they
// end the line for good rather than spoil one exchange.
enum class FaultKind {
    Checksum,
    Drop,
    Noise,
    XonXoff,
    BadEcho,
    LateTail,
    Endless,
    Cut,
    OneByte,
    TailOnly,
    ShortFrame,
    DoubleBit,
    PowerCycle,
    LoseRequest,
};
inline constexpr std::size_t kFaultKindCount = 14;
const char* faultName(FaultKind kind);

// Line faults on demand, counted over the reply frames the register sends (1, 2, 3, ...): a
// setting N hits every Nth reply, 0 never. Answers to ENQ are not replies and are never touched.
// Only the lost request counts the request frames that come in instead.
struct FaultPlan {
    // A glitch on an idle line reads as a byte of ones.
    static constexpr char kNoiseByte = static_cast<char>(0xFF);

    int checksumEvery = 0;    // the checksum digits are wrong
    int dropEvery = 0;        // the byte in the middle of the frame is lost
    int noiseEvery = 0;       // a noise byte arrives before the frame
    int xonXoffEvery = 0;     // XOFF and XON appear in the middle of the frame
    bool silent = false;      // the register hears and answers nothing
    int hangUpAfter = 0;      // the line goes away after this many replies
    int loseRequestEvery = 0; // every Nth request frame never arrives; ENQ still says "ready"
    int endlessEvery = 0;     // bytes without a frame end take the reply's place, until the
                              // tester sends again
    int badEchoEvery = 0;     // the echo letter is one the request does not have
    int lateTailEvery = 0;    // the second half of the frame comes only ahead of the next reply
    int cutEvery = 0;         // the frame stops half-way and its second half never comes
    int oneByteEvery = 0;     // one byte of any value (drawn from the seed) comes instead
    int tailOnlyEvery = 0;    // only the frame's last tailBytes bytes arrive
    int tailBytes = 0;        // 0: 1..4, drawn from the seed for every frame
    int shortFrameEvery = 0;  // a whole frame whose payload is the reply's first byte alone
    int doubleBitEvery = 0;   // bit 0 of the payload's last two bytes flipped: the XOR checksum
                              // still matches
    int powerCycleEvery = 0;  // the register loses power just after the reply has gone out and
                              // starts again (RegisterModel::restart)

    // Random faults: an exchange goes wrong with this chance in percent, by a kind drawn evenly
    // from all kFaultKindCount: one in that many loses the request, one restarts the register
    // after the reply, the rest spoil the reply. The draw for a frame depends only on the seed
    // and the frame's number, so a run can be repeated exactly.
    int faultRatePercent = 0;
    int seed = 1;

    // Whether the fault hits frame number: the reply number for the reply faults, the request
    // number for LoseRequest.
    bool strikes(FaultKind kind, std::size_t number) const;

    // The frame as it goes on the line as reply number replyNumber.
    std::string apply(std::string frame, std::size_t replyNumber) const;
    // The reply payload with its echo broken when reply replyNumber is hit.
    std::string applyToPayload(std::string payload, std::size_t replyNumber) const;

    bool hangsUpAfter(std::size_t replyNumber) const {
        return hangUpAfter > 0 && replyNumber >= static_cast<std::size_t>(hangUpAfter);
    }
    bool losesRequest(std::size_t requestNumber) const {
        return strikes(FaultKind::LoseRequest, requestNumber);
    }
    bool babblesInsteadOf(std::size_t replyNumber) const {
        return strikes(FaultKind::Endless, replyNumber);
    }
    bool holdsTailOf(std::size_t replyNumber) const {
        return strikes(FaultKind::LateTail, replyNumber);
    }
    bool restartsAfter(std::size_t replyNumber) const {
        return strikes(FaultKind::PowerCycle, replyNumber);
    }
    // The kinds that can leave a reply the tester cannot read although the register did the
    // request (a noise byte or XON/XOFF leave it readable; a power cycle comes after it).
    static bool spoilsReply(FaultKind kind);

private:
    int everyFor(FaultKind kind) const;
    // A number from the seed and the reply number, for the fault's own choices.
    std::uint64_t pick(std::size_t replyNumber, std::uint64_t salt) const;
    std::optional<FaultKind> drawn(bool request, std::size_t number) const;
};

} // namespace dravlin::sim
