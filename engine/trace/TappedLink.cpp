#include "TappedLink.h"

namespace dravlin {

TappedLink::TappedLink(std::unique_ptr<SerialLink> inner, SessionClock& clock)
    : inner_(std::move(inner)), clock_(clock), startMs_(clock.nowMs()) {
    // The inner link reports receipts and waits to its own hooks; they go on to ours.
    inner_->setReceiveHook([this](std::string text) { notifyReceived(text); });
    inner_->setWaitHook([this] { notifyWaiting(); });
}

bool TappedLink::write(const std::string& text) {
    // Told before the write, so a write that fails still shows what was attempted.
    tell(LineDirection::Sent, text);
    return inner_->write(text);
}

std::string TappedLink::readUntil(const std::string& terminator, int timeoutMs) {
    std::string got = inner_->readUntil(terminator, timeoutMs);
    tell(LineDirection::Received, got);
    return got;
}

std::string TappedLink::readCount(int count, int timeoutMs) {
    std::string got = inner_->readCount(count, timeoutMs);
    tell(LineDirection::Received, got);
    return got;
}

void TappedLink::tell(LineDirection direction, const std::string& bytes) {
    if (tap_ && !bytes.empty()) {
        tap_(LineEvent{clock_.nowMs() - startMs_, direction, bytes});
    }
}

} // namespace dravlin
