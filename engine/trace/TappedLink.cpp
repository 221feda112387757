#include "TappedLink.h"

namespace dravlin {

TappedLink::TappedLink(std::unique_ptr<SerialLink> inner, SessionClock& clock)
    : inner_(std::move(inner)), clock_(clock), startMs_(clock.nowMs()) {}

bool TappedLink::open() {
    forgetUnread();
    return inner_->open();
}

bool TappedLink::close() {
    forgetUnread();
    return inner_->close();
}

bool TappedLink::write(const std::string& text) {
    // Told before the write, so a write that fails still shows what was attempted.
    tell(LineDirection::Sent, text);
    return inner_->write(text);
}

void TappedLink::tell(LineDirection direction, const std::string& bytes) {
    if (tap_ && !bytes.empty()) {
        tap_(LineEvent{clock_.nowMs() - startMs_, direction, bytes});
    }
}

} // namespace dravlin
