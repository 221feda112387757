#pragma once

#include "Hooks.h"

#include <string>

namespace dravlin {

// A byte pipe to one register. Reads wait per byte, not per text; both reads hand what they got
// to the receive hook, also when nothing came.
class SerialLink {
public:
    virtual ~SerialLink() = default;

    // @throws CommError 1..3 when the device cannot be opened or configured
    virtual bool open() = 0;
    // True when an open handle was closed.
    virtual bool close() = 0;
    // @throws CommError 8 when the write fails
    virtual bool write(const std::string& text) = 0;
    // Reads up to and including the first byte of terminator, or until a byte is late.
    virtual std::string readUntil(const std::string& terminator, int timeoutMs) = 0;
    // Reads until count bytes are in, or until a byte is late.
    virtual std::string readCount(int count, int timeoutMs) = 0;
    // @throws CommError 4 or 5
    virtual bool setReadTimeout(int timeoutMs) = 0;

    void setReceiveHook(MonitorHook hook) { receiveHook_ = std::move(hook); }

protected:
    void notifyReceived(const std::string& text) const {
        if (receiveHook_) {
            receiveHook_(text);
        }
    }

private:
    MonitorHook receiveHook_;
};

} // namespace dravlin
