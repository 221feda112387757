/*
 * Decides from the settings and a frame's number alone which faults hit it, and damages the bytes
 * to match. A fault strikes either at its fixed interval or through a random draw hashed from the
 * seed, and both ways meet in strikes. Damage comes in two stages: applyToPayload works on the
 * bare payload, apply on the wrapped frame. No state is kept between calls, so the same plan and
 * number give the same result.
 */
#include "FaultPlan.h"

#include "Frame.h"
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
    // A character outside the upper-case digits becomes 0, so the result differs from the input in
    // every case.
    return '0';
}

// SplitMix64's finaliser: neighbouring frame numbers give unrelated draws.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

} // namespace

const char* faultName(FaultKind kind) {
    switch (kind) {
    case FaultKind::Checksum:
        return "checksum";
    case FaultKind::Drop:
        return "drop";
    case FaultKind::Noise:
        return "noise";
    case FaultKind::XonXoff:
        return "xonxoff";
    case FaultKind::BadEcho:
        return "bad-echo";
    case FaultKind::LateTail:
        return "late-tail";
    case FaultKind::Endless:
        return "endless";
    case FaultKind::Cut:
        return "cut";
    case FaultKind::OneByte:
        return "one-byte";
    case FaultKind::TailOnly:
        return "tail-only";
    case FaultKind::ShortFrame:
        return "short-frame";
    case FaultKind::DoubleBit:
        return "double-bit";
    case FaultKind::PowerCycle:
        return "power-cycle";
    case FaultKind::LoseRequest:
        return "lose-request";
    }
    // Reached only by a value outside the enumeration. Without a default label the compiler can
    // warn about a kind that has no name yet.
    return "?";
}

int FaultPlan::everyFor(FaultKind kind) const {
    switch (kind) {
    case FaultKind::Checksum:
        return checksumEvery;
    case FaultKind::Drop:
        return dropEvery;
    case FaultKind::Noise:
        return noiseEvery;
    case FaultKind::XonXoff:
        return xonXoffEvery;
    case FaultKind::BadEcho:
        return badEchoEvery;
    case FaultKind::LateTail:
        return lateTailEvery;
    case FaultKind::Endless:
        return endlessEvery;
    case FaultKind::Cut:
        return cutEvery;
    case FaultKind::OneByte:
        return oneByteEvery;
    case FaultKind::TailOnly:
        return tailOnlyEvery;
    case FaultKind::ShortFrame:
        return shortFrameEvery;
    case FaultKind::DoubleBit:
        return doubleBitEvery;
    case FaultKind::PowerCycle:
        return powerCycleEvery;
    case FaultKind::LoseRequest:
        return loseRequestEvery;
    }
    return 0;
}

std::optional<FaultKind> FaultPlan::drawn(bool request, std::size_t number) const {
    if (faultRatePercent <= 0) {
        return std::nullopt;
    }
    // The doubled seed leaves its low bit for the direction: seed 1 gives 2 for replies and 3 for
    // requests, so reply 7 and request 7 draw separately.
    const std::uint64_t draw =
        mix(mix(static_cast<std::uint64_t>(seed) * 2 + (request ? 1 : 0)) ^ number);
    // The last four decimal digits decide the hit and the rest the kind. At 5 percent the limit is
    // 500: a draw of 1230499 has 499 and hits, then 123 % 14 = 11 picks DoubleBit.
    if (draw % 10000 >= static_cast<std::uint64_t>(faultRatePercent) * 100) {
        return std::nullopt;
    }
    const auto kind = static_cast<FaultKind>((draw / 10000) % kFaultKindCount);
    // A request can only be lost, and a reply cannot be.
    if (request != (kind == FaultKind::LoseRequest)) {
        // A kind of the wrong direction is dropped, not drawn again: at 14 percent about 13 in 100
        // replies are hit and 1 in 100 requests.
        return std::nullopt;
    }
    return kind;
}

bool FaultPlan::spoilsReply(FaultKind kind) {
    switch (kind) {
    case FaultKind::Noise:
    case FaultKind::XonXoff:
    case FaultKind::PowerCycle:
    case FaultKind::LoseRequest:
        return false;
    default:
        // A new kind counts as spoiling until it is listed above.
        return true;
    }
}

std::uint64_t FaultPlan::pick(std::size_t replyNumber, std::uint64_t salt) const {
    // The salt keeps one reply's choices apart: 1 for the tail length, 2 for the lone byte.
    return mix(mix(static_cast<std::uint64_t>(seed) * 2 + salt * 0x100000001ULL) ^ replyNumber);
}

bool FaultPlan::strikes(FaultKind kind, std::size_t number) const {
    const int every = everyFor(kind);
    // An interval of 3 hits 3, 6, 9; zero or less turns it off and leaves only the draw.
    if (every > 0 && number % static_cast<std::size_t>(every) == 0) {
        return true;
    }
    return drawn(kind == FaultKind::LoseRequest, number) == kind;
}

std::string FaultPlan::apply(std::string frame, std::size_t replyNumber) const {
    // ESC P payload d1 d2 ESC backslash: the digits sit four and three bytes from the end.
    if (strikes(FaultKind::Checksum, replyNumber) && frame.size() >= 6) {
        char& low = frame[frame.size() - 3];
        low = nextHexDigit(low);
    }
    if (strikes(FaultKind::Drop, replyNumber) && frame.size() >= 6) {
        frame.erase(frame.size() / 2, 1);
    }
    if (strikes(FaultKind::XonXoff, replyNumber)) {
        frame.insert(frame.size() / 2, std::string{ctl::XOFF, ctl::XON});
    }
    if (strikes(FaultKind::Noise, replyNumber)) {
        frame.insert(frame.begin(), kNoiseByte);
    }
    if (strikes(FaultKind::Cut, replyNumber)) {
        frame.resize(frame.size() / 2);
    }
    // More than 6 bytes means a payload is there; index 2 is its first byte if nothing before has
    // shifted the frame. Wrapping anew gives it a matching checksum.
    if (strikes(FaultKind::ShortFrame, replyNumber) && frame.size() > 6) {
        frame = dravlin::wrapFrame(frame.substr(2, 1));
    }
    if (strikes(FaultKind::TailOnly, replyNumber)) {
        const std::size_t keep =
            tailBytes > 0 ? static_cast<std::size_t>(tailBytes) : 1 + pick(replyNumber, 1) % 4;
        // Keeping 3 of 10 bytes erases the first 7; a frame no longer than keep stays whole.
        if (keep < frame.size()) {
            frame.erase(0, frame.size() - keep);
        }
    }
    // Last, so it replaces whatever the other faults made.
    if (strikes(FaultKind::OneByte, replyNumber)) {
        frame.assign(1, static_cast<char>(pick(replyNumber, 2) & 0xFF));
    }
    return frame;
}

std::string FaultPlan::applyToPayload(std::string payload, std::size_t replyNumber) const {
    // The letter after the echo breaks every rule: it is neither the request's letter nor its
    // upper case, nor the Z of an error reply.
    if (strikes(FaultKind::BadEcho, replyNumber) && payload.size() >= 2) {
        ++payload[1];
    }
    // The same bit in two bytes leaves their XOR, and so the checksum digits, as they were.
    if (strikes(FaultKind::DoubleBit, replyNumber) && payload.size() >= 2) {
        // A payload ending in 45 then ends in 54: 0x34 ^ 0x35 is 1 either way.
        payload[payload.size() - 1] ^= 1;
        payload[payload.size() - 2] ^= 1;
    }
    return payload;
}

} // namespace dravlin::sim
