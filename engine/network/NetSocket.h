#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dravlin {

// One connected stream socket with Nagle's delay off: the platform's side of a network link
// (NetSocketPosix.cpp, NetSocketWindows.cpp). Every call is bounded; failures come back as the
// reason in words, for the link to put after its address.
class NetSocket {
public:
    // One address a name stands for, as the system's socket address bytes.
    struct Endpoint {
        int family = 0;
        std::string address;
    };
    // Fills the endpoints of host:service; empty on success, else why the name was not resolved.
    // Tests stand in for the system's resolver so that no name ever goes to a name server.
    using Resolver = std::function<std::string(const std::string& host, const std::string& service,
                                               std::vector<Endpoint>& endpoints)>;
    static Resolver systemResolver();

    // How a connection attempt ended.
    enum class Connect { Made, Refused, NoAnswer, Failed };

    // A register behind a pulled cable or a router that forgot the connection sends no reset:
    // the connection probes an idle peer after kKeepAliveIdleS, every kKeepAliveIntervalS, and
    // gives up after kKeepAliveProbes unanswered probes (11 s in all), and gives up on bytes sent
    // but not acknowledged after kUnacknowledgedMs. A read or write then fails, and the link
    // counts its device gone.
    static constexpr int kKeepAliveIdleS = 5;
    static constexpr int kKeepAliveIntervalS = 2;
    static constexpr int kKeepAliveProbes = 3;
    static constexpr int kUnacknowledgedMs = 10000;

    NetSocket();
    ~NetSocket();
    NetSocket(const NetSocket&) = delete;
    NetSocket& operator=(const NetSocket&) = delete;

    // Waits at most timeoutMs; reason says why it failed.
    Connect connect(const Endpoint& endpoint, int timeoutMs, std::string& reason);
    bool isOpen() const;
    void close();

    // Empty when every byte went out within timeoutMs, else why not.
    std::string send(const std::string& bytes, int timeoutMs);

    // How the far end left, when it did.
    enum class End { Open, Closed, Reset, Failed };
    // Waits up to waitMs for bytes and returns what has arrived; end says when the connection
    // ended instead (reason then holds the system's words for a failure).
    std::string receive(int waitMs, End& end, std::string& reason);

private:
    std::intptr_t handle_;
};

} // namespace dravlin
