#include "FaultPlan.h"

#include "Text.h"

namespace dravlin::sim {

namespace {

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

std::string FaultPlan::applyToPayload(std::string payload, std::size_t replyNumber) const {
    // The letter after the echo breaks every rule: it is neither the request's letter nor its
    // upper case, nor the Z of an error reply.
    if (hits(badEchoEvery, replyNumber) && payload.size() >= 2) {
        ++payload[1];
    }
    return payload;
}

} // namespace dravlin::sim
