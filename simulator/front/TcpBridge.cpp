#include "TcpBridge.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace dravlin::sim {

namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Splits HOST:PORT; a bare port means the loopback address.
void splitAddress(const std::string& address, std::string& host, std::string& port) {
    const auto colon = address.rfind(':');
    if (colon == std::string::npos) {
        host = "127.0.0.1";
        port = address;
        return;
    }
    host = address.substr(0, colon);
    port = address.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
}

// Writes all of bytes to a descriptor that may take them in parts; false when it failed.
bool writeAll(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n > 0) {
            bytes += n;
            count -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 2000) <= 0) {
                return false;
            }
            continue;
        }
        return false;
    }
    return true;
}

// How long a connection seen to close late still counts as closed before the next one came.
constexpr int kCloseGraceMs = 250;

// True when the far end has closed its side (or the connection failed) within ms.
bool closesWithin(int fd, int ms) {
    pollfd p{fd, POLLRDHUP, 0};
    while (::poll(&p, 1, ms) < 0 && errno == EINTR) {
    }
    return (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

} // namespace

TcpBridge::TcpBridge(const std::string& address, std::string device) : device_(std::move(device)) {
    std::string host;
    std::string port;
    splitAddress(address, host, port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // A numeric address only: the emulator asks no name server, and listens where it is told.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
    // getaddrinfo takes 70000 for 4464 (modulo 65536): a port is checked as a number first.
    const bool portInRange = !port.empty() && port.size() <= 5 &&
                             port.find_first_not_of("0123456789") == std::string::npos &&
                             std::stoi(port) <= 65535;
    addrinfo* found = nullptr;
    if (host.empty() || !portInRange ||
        ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) {
        throw std::runtime_error("--listen needs ADDRESS:PORT with a numeric address and a port "
                                 "from 0 (any free one) to 65535, not '" +
                                 address + "'");
    }
    listener_ = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        ::freeaddrinfo(found);
        fail("socket");
    }
    // A restarted emulator takes its port again at once.
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const int bound = ::bind(listener_, found->ai_addr, found->ai_addrlen);
    ::freeaddrinfo(found);
    if (bound != 0) {
        fail("listen on " + address);
    }
    if (::listen(listener_, 4) != 0) {
        fail("listen");
    }
    sockaddr_storage local{};
    socklen_t size = sizeof local;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&local), &size);
    char text[INET6_ADDRSTRLEN] = {};
    int number = 0;
    if (local.ss_family == AF_INET6) {
        const auto* six = reinterpret_cast<const sockaddr_in6*>(&local);
        ::inet_ntop(AF_INET6, &six->sin6_addr, text, sizeof text);
        number = ntohs(six->sin6_port);
        url_ = "tcp://[" + std::string(text) + "]:" + std::to_string(number);
    } else {
        const auto* four = reinterpret_cast<const sockaddr_in*>(&local);
        ::inet_ntop(AF_INET, &four->sin_addr, text, sizeof text);
        number = ntohs(four->sin_port);
        url_ = "tcp://" + std::string(text) + ":" + std::to_string(number);
    }
    if (::pipe2(wake_, O_CLOEXEC) != 0) {
        fail("pipe");
    }
}

TcpBridge::~TcpBridge() {
    stopping_ = true;
    if (wake_[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t ignored = ::write(wake_[1], &byte, 1);
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    for (const int fd : {listener_, wake_[0], wake_[1]}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void TcpBridge::start() {
    thread_ = std::thread([this] { run(); });
}

void TcpBridge::run() {
    while (!stopping_) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            std::perror("dravlin-sim: poll");
            return;
        }
        if (fds[1].revents != 0) {
            return;
        }
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        const int on = 1;
        ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        carry(connection);
        ::close(connection);
    }
}

void TcpBridge::carry(int connection) {
    const int terminal = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (terminal < 0) {
        std::perror(("dravlin-sim: " + device_).c_str());
        return;
    }
    // Whatever the register said to the connection before this one is not this one's.
    ::tcflush(terminal, TCIOFLUSH);
    char buffer[4096];
    bool open = true;
    while (open && !stopping_) {
        pollfd fds[4] = {{connection, POLLIN, 0},
                         {terminal, POLLIN, 0},
                         {wake_[0], POLLIN, 0},
                         {listener_, POLLIN, 0}};
        if (::poll(fds, 4, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (fds[1].revents & POLLIN) {
            const ssize_t n = ::read(terminal, buffer, sizeof buffer);
            if (n > 0) {
                open = writeAll(connection, buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                open = false;
            }
        } else if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // The terminal hung up: the register is gone, and so is the connection.
            open = false;
        }
        if (open && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t n = ::read(connection, buffer, sizeof buffer);
            if (n > 0) {
                open = writeAll(terminal, buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                open = false;
            }
        }
        // Looked at last: a program that closed and connects again at once is taken next. Its
        // close may still be on its way when the new connection is seen, so it is given a moment
        // to arrive; the loop then reads what the old connection left and its end.
        if (open && (fds[3].revents & POLLIN) && !closesWithin(connection, kCloseGraceMs)) {
            // One register, one line: a second program at the same time is turned away.
            const int other = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (other >= 0) {
                std::fprintf(stderr, "dravlin-sim: a second connection closed: the line is "
                                     "taken\n");
                ::close(other);
            }
        }
    }
    ::close(terminal);
}

} // namespace dravlin::sim
