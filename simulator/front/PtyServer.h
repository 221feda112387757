#pragma once

#include "LineEnd.h"

#include <csignal>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace dravlin::sim {

// The virtual register on a pseudo-terminal. The server keeps a descriptor of the terminal side
// open itself, so a client that closes the device and opens it again finds the register still
// there (and the server does not see the hang-up as an endless stream of read errors).
//
// At a set speed the line is paced both ways, 10 bit times a byte: a byte the client writes
// reaches the register only once it would have crossed the line (a request is heard when its last
// byte is in), and a byte the register sends reaches the client only once it has crossed. The two
// directions run at the same time, as on a real full-duplex line.
class PtyServer {
public:
    // baud 0: no pacing, bytes pass as fast as the terminal takes them.
    // @throws std::runtime_error with the failing call and its reason
    PtyServer(LineEnd& line, int baud);
    ~PtyServer();

    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    // The device a client opens, such as /dev/pts/3.
    const std::string& devicePath() const { return devicePath_; }

    // Serves until stop becomes non-zero or the line hangs up. stop is set by a signal handler;
    // the signals that set it must be blocked by the caller, and waitMask (the mask to wait with,
    // usually the one from before blocking them) lets them in only while the server waits, so a
    // signal can never slip in between checking stop and going to sleep.
    void serve(const volatile std::sig_atomic_t& stop, const sigset_t& waitMask);

    // Closes the pseudo-terminal; a client then reads end of file or an error.
    void hangUp();

    // Runs in the serving loop before the register's due bytes go out, so the front end can act
    // on what the requests changed (write out a newly confirmed logo) before the client hears
    // the reply. It runs on every turn of the loop, changes or not.
    void setBeforeSendHook(std::function<void()> hook) { beforeSend_ = std::move(hook); }

private:
    // One byte on its way over the paced line, and the moment it has crossed.
    struct Crossing {
        std::int64_t atNs;
        char byte;
    };

    // Puts bytes on a paced direction, each after the one before it, none before startNs.
    void putOnLine(std::deque<Crossing>& way, std::int64_t& freeAtNs, const char* bytes,
                   std::size_t count, std::int64_t startNs) const;
    // Hands the register the bytes that have crossed by nowNs; the time the last of them crossed.
    std::optional<std::int64_t> hearArrived(std::int64_t nowNs);
    // Writes to the client the bytes that have crossed by nowNs.
    void deliverCrossed(std::int64_t nowNs);
    // How long the serving loop may sleep before something falls due; nullopt: until input.
    std::optional<std::int64_t> sleepNs(std::int64_t nowNs) const;
    void writeOut(const std::string& bytes);
    // Waits (at most limitMs) until the client has read everything sent to it.
    void waitUntilTaken(int limitMs);
    // Bytes sent to the client that it has not read yet.
    int clientBacklog() const;

    LineEnd& line_;
    // 0 without pacing.
    std::int64_t byteNs_;
    std::deque<Crossing> inbound_;
    std::deque<Crossing> outbound_;
    std::int64_t inboundFreeNs_ = 0;
    std::int64_t outboundFreeNs_ = 0;
    std::function<void()> beforeSend_;
    int master_ = -1;
    int slave_ = -1;
    std::string devicePath_;
};

std::int64_t monotonicMs();

} // namespace dravlin::sim
