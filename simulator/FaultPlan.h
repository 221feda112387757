#pragma once

#include <cstddef>
#include <string>

namespace dravlin::sim {

// Line faults on demand, counted over the reply frames the register sends (1, 2, 3, ...): a
// setting N hits every Nth reply, 0 never. Answers to ENQ are not replies and are never touched.
struct FaultPlan {
    // A glitch on an idle line reads as a byte of ones.
    static constexpr char kNoiseByte = static_cast<char>(0xFF);

    int checksumEvery = 0; // the checksum digits are wrong
    int dropEvery = 0;     // the byte in the middle of the frame is lost
    int noiseEvery = 0;    // a noise byte arrives before the frame
    int xonXoffEvery = 0;  // XOFF and XON appear in the middle of the frame
    bool silent = false;   // the register hears and answers nothing
    int hangUpAfter = 0;   // the line goes away after this many replies

    // The frame as it goes on the line as reply number replyNumber.
    std::string apply(std::string frame, std::size_t replyNumber) const;
    bool hangsUpAfter(std::size_t replyNumber) const {
        return hangUpAfter > 0 && replyNumber >= static_cast<std::size_t>(hangUpAfter);
    }
};

} // namespace dravlin::sim
