#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace dravlin::sim {

// The register's line on a TCP port as well as on its pseudo-terminal: one connection at a time
// is carried byte for byte to the terminal, so pacing, faults and the paper roll stay the
// terminal's own. A new connection is taken once the last one has closed; one that comes while
// another is served is closed at once. When the terminal hangs up, the connection is closed.
class TcpBridge {
public:
    // address is HOST:PORT with a numeric host ([v6]:PORT), or PORT alone for the loopback
    // address; port 0 takes a free one.
    // @throws std::runtime_error when the address is not understood or cannot be listened on
    TcpBridge(const std::string& address, std::string device);
    ~TcpBridge();

    TcpBridge(const TcpBridge&) = delete;
    TcpBridge& operator=(const TcpBridge&) = delete;

    // What it listens on, port number included, as tcp://HOST:PORT.
    const std::string& url() const { return url_; }

    // Serves in a thread of its own until destroyed.
    void start();

private:
    void run();
    // Carries one connection until either side ends it.
    void carry(int connection);

    std::string device_;
    std::string url_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace dravlin::sim
