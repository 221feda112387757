#pragma once

#include "Hooks.h"

#include <cstddef>
#include <functional>
#include <string>

namespace dravlin {

// A byte pipe to one register. The reading rules live here, once for every kind of link: reads
// wait per byte, not per text; XON and XOFF are dropped; a NUL ends a read as a late byte does;
// readUntil stops at kReadLimitBytes; the wait hook runs while a byte is late; both reads hand what
// they got to the receive hook, also when nothing came and also when the read then fails; and a
// read on a device that has gone raises CommError 9. A link only says what has arrived
// (readAvailable); bytes it hands over and no read has taken stay for the next read.
class SerialLink {
public:
    // No reply of the protocol comes near this (the longest, the advertising lines or a memory
    // chunk, is about 300 bytes). readUntil stops here without its stop byte, so that a line that
    // never stops talking can neither hold the program nor fill its memory.
    static constexpr std::size_t kReadLimitBytes = 1024;
    // While a wait hook is set, a wait for a byte is cut into slices of this length.
    static constexpr int kWaitSliceMs = 20;

    virtual ~SerialLink() = default;

    // @throws CommError 1..3 when the device cannot be opened or configured
    virtual bool open() = 0;
    // True when an open handle was closed.
    virtual bool close() = 0;
    // @throws CommError 8 when the write fails
    virtual bool write(const std::string& text) = 0;

    // Reads up to and including the first byte of terminator, or until a byte is late.
    // @throws CommError 9 when the device has gone, 5 for a negative time-out
    std::string readUntil(const std::string& terminator, int timeoutMs);
    // Reads until count bytes are in, or until a byte is late.
    // @throws CommError 9 when the device has gone, 5 for a negative time-out
    std::string readCount(int count, int timeoutMs);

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
    // The one call a kind of link implements: waits up to waitMs for a byte to arrive, then
    // returns every byte that has arrived, unchanged (flow control and NUL included). The empty
    // text when nothing came in time, or at once when the device has gone and nothing that came
    // before is left (deviceLost then says true). A port can answer it with one system read under
    // a time-out.
    virtual std::string readAvailable(int waitMs) = 0;

    // A link that wraps another asks the inner one through these.
    static std::string readAvailableOf(SerialLink& inner, int waitMs) {
        return inner.readAvailable(waitMs);
    }
    static std::string lossDetailOf(const SerialLink& inner) { return inner.lossDetail(); }

    // Called with every read's result once, after the receive hook and before a failure is
    // raised: a link that records the line takes it here.
    virtual void onRead(const std::string& /*got*/) {}

    // The reason a lost device gave, for the error a read then raises; empty when none is known.
    virtual std::string lossDetail() const { return {}; }

    // Drops what was taken in and not yet read: a new opening starts with nothing of the old one.
    void forgetUnread() {
        unread_.clear();
        unreadAt_ = 0;
    }
    std::size_t unreadCount() const { return unread_.size() - unreadAt_; }

private:
    // How the search for a read's next byte ended; a NUL ends a read as a late byte does.
    enum class Next { Byte, Late, Lost };

    template <typename Done> std::string gather(int timeoutMs, std::size_t limit, Done done);
    Next nextByte(int timeoutMs, char& byte);
    std::string awaitBytes(int timeoutMs);
    void deliver(const std::string& got);

    MonitorHook receiveHook_;
    WaitHook waitHook_;
    // Bytes the link handed over that no read has taken yet: [unreadAt_, end).
    std::string unread_;
    std::size_t unreadAt_ = 0;
};

} // namespace dravlin
