#pragma once

// ser2net from Debian as a test's RFC 2217 port server in front of a device (the emulator's
// terminal), on a free loopback port; started and stopped by the test, by its own process id.
#include "SimProcess.h"

#include <arpa/inet.h>
#include <cstdio>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace simtest {

constexpr const char* kSer2net = "/usr/sbin/ser2net";

// A loopback port nothing listens on now; the caller binds it at once.
inline int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

// True once something listens on 127.0.0.1:port, as the kernel's table shows it; looked at
// without connecting, so the server's one connection is left for the test.
inline bool listeningOnLoopback(int port) {
    char wanted[32];
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
    std::ifstream table("/proc/net/tcp");
    std::string line;
    while (std::getline(table, line)) {
        if (line.find(wanted) != std::string::npos && line.find(" 0A ") != std::string::npos) {
            return true;
        }
    }
    return false;
}

class PortServer {
public:
    // device: what ser2net opens on each connection (a link file survives an emulator restart).
    PortServer(const std::string& device, int port = freeLoopbackPort())
        : port_(port), pidFile_("/tmp/dravlin-ser2net-" + std::to_string(::getpid()) + "-" +
                                std::to_string(port) + ".pid"),
          child_({kSer2net, "-n", "-u", "-P", pidFile_, "-Y", "connection: &register", "-Y",
                  "  accepter: telnet(rfc2217),tcp,127.0.0.1," + std::to_string(port), "-Y",
                  "  connector: serialdev," + device + ",9600n81,local", "-Y", "  options:", "-Y",
                  "    mdns: false"},
                 ChildProcess::Errors::WithOutput) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
        while (!listeningOnLoopback(port_) && std::chrono::steady_clock::now() < deadline) {
            ::usleep(20 * 1000);
        }
    }
    ~PortServer() {
        child_.stop();
        ::unlink(pidFile_.c_str());
    }
    PortServer(const PortServer&) = delete;
    PortServer& operator=(const PortServer&) = delete;

    bool ready() const { return listeningOnLoopback(port_); }
    int port() const { return port_; }
    std::string url() const { return "rfc2217://127.0.0.1:" + std::to_string(port_); }
    void stop() { child_.stop(); }

private:
    int port_;
    std::string pidFile_;
    ChildProcess child_;
};

} // namespace simtest
