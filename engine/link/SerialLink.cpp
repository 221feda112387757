#include "SerialLink.h"

#include "Errors.h"
#include "Text.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace dravlin {

std::string SerialLink::readUntil(const std::string& terminator, int timeoutMs) {
    const char stop = terminator.empty() ? '\0' : terminator[0];
    return gather(timeoutMs, kReadLimitBytes,
                  [stop](const std::string& got) { return got.back() == stop; });
}

std::string SerialLink::readCount(int count, int timeoutMs) {
    return gather(timeoutMs, static_cast<std::size_t>(std::max(count, 0)),
                  [](const std::string&) { return false; });
}

template <typename Done>
std::string SerialLink::gather(int timeoutMs, std::size_t limit, Done done) {
    if (timeoutMs < 0) {
        throw CommError{kErrorApplyingTimeout, "negative time-out " + std::to_string(timeoutMs)};
    }
    std::string got;
    Next next = Next::Byte;
    try {
        for (char byte = 0;
             got.size() < limit && (next = nextByte(timeoutMs, byte)) == Next::Byte;) {
            got += byte;
            if (done(got)) {
                break;
            }
        }
    } catch (...) {
        // Whatever came before the failure has crossed the line and is shown.
        deliver(got);
        throw;
    }
    deliver(got);
    // What came before the loss has been shown; waiting on a device that is gone would only end
    // in a time-out much later. A read that got what it wanted before is not failed by it.
    if (next == Next::Lost) {
        throw CommError{kErrorReadingPort, lossDetail()};
    }
    return got;
}

SerialLink::Next SerialLink::nextByte(int timeoutMs, char& byte) {
    for (;;) {
        if (unreadAt_ == unread_.size()) {
            // Bytes that came before a loss are still handed out; after them, nothing.
            unread_ = awaitBytes(timeoutMs);
            unreadAt_ = 0;
            if (unread_.empty()) {
                return deviceLost() ? Next::Lost : Next::Late;
            }
        }
        byte = unread_[unreadAt_++];
        // Flow control is no data, and the next byte gets its own full time-out.
        if (byte == ctl::XON || byte == ctl::XOFF) {
            continue;
        }
        return byte == '\0' ? Next::Late : Next::Byte;
    }
}

// With a wait hook the wait is cut into slices and the hook runs between them. The hook's own time
// counts as waited, so that painting windows does not stretch the time-out.
std::string SerialLink::awaitBytes(int timeoutMs) {
    if (!waitHook_) {
        return readAvailable(timeoutMs);
    }
    for (std::int64_t left = timeoutMs;;) {
        // A hook that used up the rest leaves one look without waiting.
        const int slice = static_cast<int>(std::clamp<std::int64_t>(left, 0, kWaitSliceMs));
        std::string got = readAvailable(slice);
        left -= slice;
        if (!got.empty() || left <= 0 || deviceLost()) {
            return got;
        }
        const auto hookStarted = std::chrono::steady_clock::now();
        waitHook_();
        left -= std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - hookStarted)
                    .count();
    }
}

void SerialLink::deliver(const std::string& got) {
    if (receiveHook_) {
        receiveHook_(got);
    }
    onRead(got);
}

} // namespace dravlin
