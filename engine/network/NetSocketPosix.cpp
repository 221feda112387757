/*
 * Runs one TCP connection on a non-blocking descriptor, with each wait held to a deadline.
 * connect() takes an address in the form systemResolver() delivers and stores the descriptor in
 * handle_ only once the connection stands. send() tries first and waits when the system takes no
 * more, while receive() waits first and then reads. Both need an open handle, and neither closes
 * it on failure: that is left to close(), the destructor or the next connect().
 */
#include "NetSocket.h"

#include "PollWait.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace dravlin {

namespace {

constexpr std::intptr_t kNoSocket = -1;

std::string systemWords(int error) {
    return std::generic_category().message(error);
}

} // namespace

NetSocket::Resolver NetSocket::systemResolver() {
    return [](const std::string& host, const std::string& service,
              std::vector<Endpoint>& endpoints) -> std::string {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        // The service must be a port number; a name such as "http" is refused instead of being
        // looked up.
        hints.ai_flags = AI_NUMERICSERV;
        addrinfo* found = nullptr;
        const int failed = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
        if (failed != 0) {
            // EAI_SYSTEM only says that the reason is in errno; the other codes have their own
            // texts.
            return failed == EAI_SYSTEM ? systemWords(errno) : ::gai_strerror(failed);
        }
        for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
            // The address bytes are copied because the list is freed below. Their length goes
            // along in the string, as IPv4 and IPv6 addresses differ in size.
            endpoints.push_back(
                {a->ai_family,
                 std::string(reinterpret_cast<const char*>(a->ai_addr), a->ai_addrlen)});
        }
        ::freeaddrinfo(found);
        return {};
    };
}

NetSocket::NetSocket() : handle_(kNoSocket) {}

NetSocket::~NetSocket() {
    close();
}

bool NetSocket::isOpen() const {
    return handle_ != kNoSocket;
}

void NetSocket::close() {
    if (handle_ != kNoSocket) {
        ::close(static_cast<int>(handle_));
        handle_ = kNoSocket;
    }
}

NetSocket::Connect NetSocket::connect(const Endpoint& endpoint, int timeoutMs,
                                      std::string& reason) {
    // The earlier connection is given up even when the new attempt then fails.
    close();
    // Non-blocking from the start, so that connect() returns at once and timeoutMs governs the
    // wait. Close-on-exec keeps the descriptor out of programs started from this one.
    const int fd = ::socket(endpoint.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        reason = systemWords(errno);
        return Connect::Failed;
    }
    // The error comes in by value, so closing the descriptor cannot change it through errno.
    const auto failWith = [fd, &reason](int error) {
        ::close(fd);
        reason = systemWords(error);
        return error == ECONNREFUSED ? Connect::Refused : Connect::Failed;
    };
    // A request is a few dozen bytes that must leave at once, not wait for the last reply's
    // acknowledgement.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepAliveIdleS, sizeof kKeepAliveIdleS);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepAliveIntervalS, sizeof kKeepAliveIntervalS);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kKeepAliveProbes, sizeof kKeepAliveProbes);
#ifdef TCP_USER_TIMEOUT
    const unsigned unacknowledged = kUnacknowledgedMs;
    ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &unacknowledged, sizeof unacknowledged);
#endif
    if (::connect(fd, reinterpret_cast<const sockaddr*>(endpoint.address.data()),
                  static_cast<socklen_t>(endpoint.address.size())) != 0) {
        if (errno != EINPROGRESS) {
            return failWith(errno);
        }
        const short ready = waitFor(fd, POLLOUT, monotonicMs() + timeoutMs);
        if (ready == 0) {
            ::close(fd);
            reason = "no answer within " + std::to_string(timeoutMs) + " ms";
            return Connect::NoAnswer;
        }
        // A writable socket only means that the attempt has ended; SO_ERROR tells whether it
        // succeeded.
        int error = 0;
        socklen_t size = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
        if (error != 0) {
            return failWith(error);
        }
    }
    handle_ = fd;
    return Connect::Made;
}

std::string NetSocket::send(const std::string& bytes, int timeoutMs) {
    const int fd = static_cast<int>(handle_);
    const std::int64_t deadline = monotonicMs() + timeoutMs;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Without MSG_NOSIGNAL a broken connection would raise SIGPIPE, which ends the process by
        // default. The call may take only a part: after 40 of 60 bytes the next round offers the
        // last 20.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            if (waitFor(fd, POLLOUT, deadline) == 0) {
                return "the far end takes no more bytes";
            }
            continue;
        }
        // A result of 0 sets no errno, so EPIPE stands in for it.
        return systemWords(n < 0 ? errno : EPIPE);
    }
    return {};
}

std::string NetSocket::receive(int waitMs, End& end, std::string& reason) {
    end = End::Open;
    const int fd = static_cast<int>(handle_);
    const std::int64_t deadline = monotonicMs() + waitMs;
    for (;;) {
        const short ready = waitFor(fd, POLLIN, deadline);
        if (ready == 0) {
            return {};
        }
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            // One read is enough: whatever exceeds the buffer stays with the system for the next
            // call.
            return std::string(buffer, static_cast<std::size_t>(n));
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            // Goes back to the same deadline, so an interruption does not lengthen the wait.
            continue;
        }
        if (n == 0) {
            // Zero bytes mean that the far end closed in an orderly way; there is no error, so
            // reason stays as it was.
            end = End::Closed;
        } else {
            end = errno == ECONNRESET ? End::Reset : End::Failed;
            reason = systemWords(errno);
        }
        return {};
    }
}

} // namespace dravlin
