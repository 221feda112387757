// Winsock's headers go before anything that includes windows.h.
#include <winsock2.h>
#include <ws2tcpip.h>
// After winsock2.h: the keep-alive probes' settings.
#include <mstcpip.h>

#include "NetSocket.h"
#include "WindowsSystemText.h"

#include <algorithm>
#include <chrono>

namespace dravlin {

namespace {

// SOCKET is unsigned, and INVALID_SOCKET has all bits set. Converted to the type of handle_ it is
// -1, the value that isOpen() and close() compare with.
const std::intptr_t kNoSocket = static_cast<std::intptr_t>(INVALID_SOCKET);

std::int64_t nowMs() {
    // The steady clock does not jump when the system time is set, so a deadline keeps its length.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Winsock wants its start-up once per process before the first call; it stays up until exit.
bool winsockStarted() {
    // A local static is initialised once even when several threads arrive together. A failed start
    // is remembered as well and not tried again.
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

// The poll result for events on the socket, or 0 when the deadline passed first.
short waitFor(SOCKET s, short events, std::int64_t deadlineMs) {
    // Held at 0 because WSAPoll takes a negative time-out as waiting without end. A deadline that
    // passed 5 ms ago thus becomes one look without waiting.
    const std::int64_t left = std::max<std::int64_t>(deadlineMs - nowMs(), 0);
    WSAPOLLFD p{s, events, 0};
    const int ready = WSAPoll(&p, 1, static_cast<INT>(left));
    return ready > 0 ? p.revents : 0;
}

} // namespace

NetSocket::Resolver NetSocket::systemResolver() {
    return [](const std::string& host, const std::string& service,
              std::vector<Endpoint>& endpoints) -> std::string {
        if (!winsockStarted()) {
            return systemText(static_cast<DWORD>(WSAGetLastError()));
        }
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        // Without a socket type the same address could come back several times, once for each
        // type.
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const int failed = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
        if (failed != 0) {
            // On Windows getaddrinfo returns a Winsock error code, which the system's message
            // table covers.
            return systemText(static_cast<DWORD>(failed));
        }
        for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
            // Copied out, since freeaddrinfo below releases the memory that ai_addr points to.
            endpoints.push_back(
                {a->ai_family,
                 std::string(reinterpret_cast<const char*>(a->ai_addr), a->ai_addrlen)});
        }
        freeaddrinfo(found);
        return {};
    };
}

NetSocket::NetSocket() : handle_(kNoSocket) {}

NetSocket::~NetSocket() {
    // The class cannot be copied, so this object is the only owner of the handle and closes it
    // once.
    close();
}

bool NetSocket::isOpen() const {
    return handle_ != kNoSocket;
}

void NetSocket::close() {
    if (handle_ != kNoSocket) {
        closesocket(static_cast<SOCKET>(handle_));
        handle_ = kNoSocket;
    }
}

NetSocket::Connect NetSocket::connect(const Endpoint& endpoint, int timeoutMs,
                                      std::string& reason) {
    // Any earlier connection ends here, whatever becomes of the new attempt.
    close();
    if (!winsockStarted()) {
        reason = systemText(static_cast<DWORD>(WSAGetLastError()));
        return Connect::Failed;
    }
    const SOCKET s = socket(endpoint.family, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        reason = systemText(static_cast<DWORD>(WSAGetLastError()));
        return Connect::Failed;
    }
    // The error is passed by value and so is fixed before closesocket can replace the thread's
    // last error.
    const auto failWith = [s, &reason](int error) {
        closesocket(s);
        reason = systemText(static_cast<DWORD>(error));
        return error == WSAECONNREFUSED ? Connect::Refused : Connect::Failed;
    };
    u_long nonBlocking = 1;
    // Has to come before the connect, which would otherwise block for the system's own time
    // instead of timeoutMs.
    ioctlsocket(s, FIONBIO, &nonBlocking);
    // A request is a few dozen bytes that must leave at once.
    const BOOL on = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    // The same probes as on Linux; Windows counts its probes itself (10 since Vista).
    tcp_keepalive keepAlive{};
    keepAlive.onoff = 1;
    // This structure counts in milliseconds: 5 s become 5000 and the interval of 2 s becomes 2000.
    keepAlive.keepalivetime = kKeepAliveIdleS * 1000;
    keepAlive.keepaliveinterval = kKeepAliveIntervalS * 1000;
    DWORD returned = 0;
    WSAIoctl(s, SIO_KEEPALIVE_VALS, &keepAlive, sizeof keepAlive, nullptr, 0, &returned, nullptr,
             nullptr);
#ifdef TCP_MAXRT
    // TCP_MAXRT counts in seconds, so 10000 ms are passed as 10.
    const DWORD unacknowledgedS = kUnacknowledgedMs / 1000;
    setsockopt(s, IPPROTO_TCP, TCP_MAXRT, reinterpret_cast<const char*>(&unacknowledgedS),
               sizeof unacknowledgedS);
#endif
    if (::connect(s, reinterpret_cast<const sockaddr*>(endpoint.address.data()),
                  static_cast<int>(endpoint.address.size())) != 0) {
        const int error = WSAGetLastError();
        // Winsock reports a connect under way as WSAEWOULDBLOCK, where POSIX has EINPROGRESS.
        // Other errors are final.
        if (error != WSAEWOULDBLOCK) {
            return failWith(error);
        }
        const short ready = waitFor(s, POLLWRNORM, nowMs() + timeoutMs);
        if (ready == 0) {
            // The attempt may still be running in the system; closing the socket abandons it, and
            // handle_ was never set.
            closesocket(s);
            reason = "no answer within " + std::to_string(timeoutMs) + " ms";
            return Connect::NoAnswer;
        }
        int soError = 0;
        int size = sizeof soError;
        getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &size);
        // The poll flags count as well as SO_ERROR. If they show a failure while SO_ERROR holds 0,
        // the attempt is taken as refused, not as made.
        if (soError != 0 || (ready & (POLLERR | POLLHUP)) != 0) {
            return failWith(soError != 0 ? soError : WSAECONNREFUSED);
        }
    }
    // Set only on success, so after a failed attempt isOpen() says false.
    handle_ = static_cast<std::intptr_t>(s);
    return Connect::Made;
}

std::string NetSocket::send(const std::string& bytes, int timeoutMs) {
    const SOCKET s = static_cast<SOCKET>(handle_);
    // One deadline for the whole text: bytes that went out in part do not buy more time for the
    // rest.
    const std::int64_t deadline = nowMs() + timeoutMs;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Windows has no SIGPIPE, so no flag is needed to keep a broken connection from ending the
        // process.
        const int n = ::send(s, bytes.data() + done, static_cast<int>(bytes.size() - done), 0);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // Read straight after the call, before another Winsock call can replace it.
        const int error = WSAGetLastError();
        if (n < 0 && error == WSAEWOULDBLOCK) {
            if (waitFor(s, POLLWRNORM, deadline) == 0) {
                return "the far end takes no more bytes";
            }
            continue;
        }
        return systemText(static_cast<DWORD>(error));
    }
    return {};
}

std::string NetSocket::receive(int waitMs, End& end, std::string& reason) {
    end = End::Open;
    const SOCKET s = static_cast<SOCKET>(handle_);
    const std::int64_t deadline = nowMs() + waitMs;
    for (;;) {
        // A hang-up or an error also makes the poll result non-zero, so the recv below gets to
        // report how the connection ended.
        if (waitFor(s, POLLRDNORM, deadline) == 0) {
            return {};
        }
        char buffer[4096];
        const int n = recv(s, buffer, sizeof buffer, 0);
        if (n > 0) {
            return std::string(buffer, static_cast<std::size_t>(n));
        }
        const int error = WSAGetLastError();
        if (n < 0 && error == WSAEWOULDBLOCK) {
            // Woken without data: waits again for what is left until the same deadline.
            continue;
        }
        if (n == 0) {
            // An orderly close is no error, so the code read above is not used and reason stays
            // untouched.
            end = End::Closed;
        } else {
            end = error == WSAECONNRESET ? End::Reset : End::Failed;
            reason = systemText(static_cast<DWORD>(error));
        }
        // Empty here as after a time-out; the caller tells them apart by end, which is still Open
        // when nothing came in time.
        return {};
    }
}

} // namespace dravlin
