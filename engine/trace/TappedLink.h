#pragma once

#include "LineEvent.h"
#include "SerialLink.h"
#include "SessionClock.h"

#include <functional>
#include <memory>

namespace dravlin {

// A link that tells an observer every byte run crossing it, in order and with its direction. Wraps
// any link, so the protocol view and the transcript see exactly what the port carried, drained
// bytes and polls included: a written text before the write, a read's bytes as the receive hook
// sees them, also those of a read that then fails. The reading rules and hooks run here, over the
// inner link's platform call; hooks set on the inner link itself are not called.
class TappedLink final : public SerialLink {
public:
    using Tap = std::function<void(LineEvent)>;

    // Times are the clock's milliseconds since construction.
    TappedLink(std::unique_ptr<SerialLink> inner, SessionClock& clock);

    // Replaces the observer; an empty one stops telling.
    void setTap(Tap tap) { tap_ = std::move(tap); }

    bool open() override;
    bool close() override;
    bool write(const std::string& text) override;
    bool deviceLost() const override { return inner_->deviceLost(); }

    SerialLink& inner() { return *inner_; }

protected:
    std::string readAvailable(int waitMs) override { return readAvailableOf(*inner_, waitMs); }
    void onRead(const std::string& got) override { tell(LineDirection::Received, got); }
    std::string lossDetail() const override { return lossDetailOf(*inner_); }

private:
    void tell(LineDirection direction, const std::string& bytes);

    std::unique_ptr<SerialLink> inner_;
    SessionClock& clock_;
    std::int64_t startMs_;
    Tap tap_;
};

} // namespace dravlin
