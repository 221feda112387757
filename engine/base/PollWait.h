#pragma once

// POSIX only: the serial port and the socket wait on their descriptor in the same way.

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <poll.h>

namespace dravlin {

inline std::int64_t monotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The poll result for events on fd, or 0 when the deadline passed first; a signal does not cut
// the wait short.
inline short waitFor(int fd, short events, std::int64_t deadlineMs) {
    for (;;) {
        const std::int64_t left = deadlineMs - monotonicMs();
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        return ready > 0 ? p.revents : 0;
    }
}

} // namespace dravlin
