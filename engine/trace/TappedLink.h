#pragma once

#include "LineEvent.h"
#include "SerialLink.h"
#include "SessionClock.h"

#include <functional>
#include <memory>

namespace dravlin {

// A link that tells an observer every byte run crossing it, in order and with its direction,
// before anyone above it sees the bytes. Wraps any link, so the protocol view and the transcript
// see exactly what the port carried, drained bytes and polls included.
class TappedLink final : public SerialLink {
public:
    using Tap = std::function<void(LineEvent)>;

    // Times are the clock's milliseconds since construction.
    TappedLink(std::unique_ptr<SerialLink> inner, SessionClock& clock);

    // Replaces the observer; an empty one stops telling.
    void setTap(Tap tap) { tap_ = std::move(tap); }

    bool open() override { return inner_->open(); }
    bool close() override { return inner_->close(); }
    bool write(const std::string& text) override;
    std::string readUntil(const std::string& terminator, int timeoutMs) override;
    std::string readCount(int count, int timeoutMs) override;
    bool setReadTimeout(int timeoutMs) override { return inner_->setReadTimeout(timeoutMs); }
    bool deviceLost() const override { return inner_->deviceLost(); }

    SerialLink& inner() { return *inner_; }

private:
    void tell(LineDirection direction, const std::string& bytes);

    std::unique_ptr<SerialLink> inner_;
    SessionClock& clock_;
    std::int64_t startMs_;
    Tap tap_;
};

} // namespace dravlin
