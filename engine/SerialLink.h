#pragma once

#include "Hooks.h"

#include <cstddef>
#include <functional>
#include <string>

namespace dravlin {

// A byte pipe to one register. Reads wait per byte, not per text; both reads hand what they got
// to the receive hook, also when nothing came.
class SerialLink {
public:
    // No reply of the protocol comes near this (the longest, the advertising lines or a memory
    // chunk, is about 300 bytes). readUntil stops here without its stop byte, so that a line that
    // never stops talking can neither hold the program nor fill its memory.
    static constexpr std::size_t kReadLimitBytes = 1024;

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

    // True once the device behind the link has gone (adapter unplugged, far end closed): its reads
    // and writes fail at once from then on, and only a new open can help. A link that cannot tell
    // says false.
    virtual bool deviceLost() const { return false; }

    void setReceiveHook(MonitorHook hook) { receiveHook_ = std::move(hook); }

    // Called every few milliseconds while a read waits for a late byte (a register printing a
    // report stays silent for seconds), so a program can keep its windows painted meanwhile. It
    // must not start another exchange.
    using WaitHook = std::function<void()>;
    void setWaitHook(WaitHook hook) { waitHook_ = std::move(hook); }

protected:
    // The two reading rules over a reader of one byte that gives the empty piece when no byte
    // came in time: up to and including the stop byte (at most kReadLimitBytes), or up to count
    // bytes.
    template <typename ReadOne> static std::string gatherUntil(char stop, ReadOne readOne) {
        std::string got;
        for (std::string piece; got.size() < kReadLimitBytes && !(piece = readOne()).empty();) {
            got += piece;
            if (piece[0] == stop) {
                break;
            }
        }
        return got;
    }
    template <typename ReadOne> static std::string gatherCount(int count, ReadOne readOne) {
        std::string got;
        for (std::string piece;
             static_cast<int>(got.size()) < count && !(piece = readOne()).empty();) {
            got += piece;
        }
        return got;
    }

    bool hasWaitHook() const { return static_cast<bool>(waitHook_); }
    void notifyWaiting() const {
        if (waitHook_) {
            waitHook_();
        }
    }

    void notifyReceived(const std::string& text) const {
        if (receiveHook_) {
            receiveHook_(text);
        }
    }

private:
    MonitorHook receiveHook_;
    WaitHook waitHook_;
};

} // namespace dravlin
