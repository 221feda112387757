#pragma once

#include <cstddef>
#include <string>

namespace dravlin::sim {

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

    // The frame as it goes on the line as reply number replyNumber.
    std::string apply(std::string frame, std::size_t replyNumber) const;
    // The reply payload with its echo broken when reply replyNumber is hit.
    std::string applyToPayload(std::string payload, std::size_t replyNumber) const;

    bool hangsUpAfter(std::size_t replyNumber) const {
        return hangUpAfter > 0 && replyNumber >= static_cast<std::size_t>(hangUpAfter);
    }
    bool losesRequest(std::size_t requestNumber) const {
        return hits(loseRequestEvery, requestNumber);
    }
    bool babblesInsteadOf(std::size_t replyNumber) const { return hits(endlessEvery, replyNumber); }
    bool holdsTailOf(std::size_t replyNumber) const { return hits(lateTailEvery, replyNumber); }

private:
    static bool hits(int every, std::size_t number) {
        return every > 0 && number % static_cast<std::size_t>(every) == 0;
    }
};

} // namespace dravlin::sim
