#include "FaultPlan.h"

#include "Text.h"

namespace dravlin::sim {

namespace {

bool hits(int every, std::size_t replyNumber) {
    return every > 0 && replyNumber % static_cast<std::size_t>(every) == 0;
}

char nextHexDigit(char digit) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int i = 0; i < 16; ++i) {
        if (kHex[i] == digit) {
            return kHex[(i + 1) % 16];
        }
    }
    return '0';
}

} // namespace

std::string FaultPlan::apply(std::string frame, std::size_t replyNumber) const {
    // ESC P payload d1 d2 ESC backslash: the digits sit four and three bytes from the end.
    if (hits(checksumEvery, replyNumber) && frame.size() >= 6) {
        char& low = frame[frame.size() - 3];
        low = nextHexDigit(low);
    }
    if (hits(dropEvery, replyNumber) && frame.size() >= 6) {
        frame.erase(frame.size() / 2, 1);
    }
    if (hits(xonXoffEvery, replyNumber)) {
        frame.insert(frame.size() / 2, std::string{ctl::XOFF, ctl::XON});
    }
    if (hits(noiseEvery, replyNumber)) {
        frame.insert(frame.begin(), kNoiseByte);
    }
    return frame;
}

} // namespace dravlin::sim
