// A network link probes its peer, so that a far end gone without a word (a pulled cable behind a
// network adapter, a router that forgot the connection) ends the link within a known bound.
#include "NetSocket.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

using dravlin::NetSocket;

namespace {

int optionOf(int fd, int level, int name) {
    int value = 0;
    socklen_t size = sizeof value;
    return ::getsockopt(fd, level, name, &value, &size) == 0 ? value : -1;
}

TEST(KeepAliveTest, EveryConnectionProbesItsPeer) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t size = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);

    NetSocket socket;
    NetSocket::Endpoint endpoint{
        AF_INET, std::string(reinterpret_cast<const char*>(&address), sizeof address)};
    std::string reason;
    ASSERT_EQ(socket.connect(endpoint, 1000, reason), NetSocket::Connect::Made) << reason;

    // The link's own descriptor: the one whose peer is the listener.
    int found = -1;
    for (int fd = 3; fd < 1024 && found < 0; ++fd) {
        sockaddr_in peer{};
        socklen_t peerSize = sizeof peer;
        if (fd != listener &&
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0 &&
            peer.sin_port == address.sin_port) {
            found = fd;
        }
    }
    ASSERT_GE(found, 0);
    EXPECT_EQ(optionOf(found, SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(optionOf(found, IPPROTO_TCP, TCP_KEEPIDLE), NetSocket::kKeepAliveIdleS);
    EXPECT_EQ(optionOf(found, IPPROTO_TCP, TCP_KEEPINTVL), NetSocket::kKeepAliveIntervalS);
    EXPECT_EQ(optionOf(found, IPPROTO_TCP, TCP_KEEPCNT), NetSocket::kKeepAliveProbes);
    EXPECT_EQ(optionOf(found, IPPROTO_TCP, TCP_USER_TIMEOUT), NetSocket::kUnacknowledgedMs);
    ::close(listener);
}

} // namespace
