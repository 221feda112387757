#include "PtyServer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

namespace dravlin::sim {

namespace {

// A client that stops reading must not block the register for ever: output it does not take
// within this time is dropped.
constexpr int kWriteStallMs = 2000;
constexpr unsigned long kPacingSlackNs = 1000;
// How often an endless stream looks whether the client has taken what it was given.
constexpr long kBabbleLookNs = 1'000'000;

[[noreturn]] void fail(const char* call) {
    throw std::runtime_error(std::string(call) + ": " + std::strerror(errno));
}

std::int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace

std::int64_t monotonicMs() {
    return monotonicNs() / 1'000'000;
}

// At N baud a byte with its start and stop bits takes 10 bit times.
PtyServer::PtyServer(LineEnd& line, int baud)
    : line_(line), byteNs_(baud > 0 ? 10'000'000'000LL / baud : 0) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) {
        fail("posix_openpt");
    }
    if (grantpt(master_) != 0) {
        fail("grantpt");
    }
    if (unlockpt(master_) != 0) {
        fail("unlockpt");
    }
    const char* name = ptsname(master_);
    if (name == nullptr) {
        fail("ptsname");
    }
    devicePath_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) {
        fail("open pseudo-terminal");
    }
    // Raw from the start, so a client never sees echo or line editing even before it sets its own
    // terminal modes.
    termios mode{};
    if (tcgetattr(slave_, &mode) != 0) {
        fail("tcgetattr");
    }
    cfmakeraw(&mode);
    if (tcsetattr(slave_, TCSANOW, &mode) != 0) {
        fail("tcsetattr");
    }
    const int flags = fcntl(master_, F_GETFL);
    if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) {
        fail("fcntl");
    }
}

PtyServer::~PtyServer() {
    hangUp();
}

void PtyServer::hangUp() {
    if (slave_ >= 0) {
        ::close(slave_);
        slave_ = -1;
    }
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

void PtyServer::serve(const volatile std::sig_atomic_t& stop, const sigset_t& waitMask) {
    if (byteNs_ > 0) {
        // Paced, the loop wakes at every byte's time; the default slack of 50 us would make each
        // exchange late by that much, a few percent of a short one.
        prctl(PR_SET_TIMERSLACK, kPacingSlackNs);
    }
    char buffer[4096];
    while (!stop && master_ >= 0) {
        const std::int64_t nowNs = monotonicNs();
        // A reply starts out the moment its request is in, not when this loop got round to it.
        const std::int64_t heardNs = hearArrived(nowNs).value_or(nowNs);
        const std::int64_t now = nowNs / 1'000'000;
        // An endless stream goes out only as fast as the client takes it, as on a real line, so
        // it never piles up in the terminal for the client to wade through later.
        const bool held = line_.babbling() && (!outbound_.empty() || clientBacklog() > 0);
        const std::string due = held ? std::string() : line_.takeDue(now);
        if (beforeSend_) {
            beforeSend_();
        }
        if (byteNs_ == 0) {
            if (!due.empty()) {
                writeOut(due);
            }
        } else {
            putOnLine(outbound_, outboundFreeNs_, due.data(), due.size(), heardNs);
            deliverCrossed(monotonicNs());
        }
        if (line_.hungUp() && outbound_.empty()) {
            // Closing drops whatever the client has not read yet: let it take the last reply.
            waitUntilTaken(kWriteStallMs);
            hangUp();
            return;
        }
        timespec wait{};
        timespec* timeout = nullptr;
        if (const auto sleep = sleepNs(monotonicNs())) {
            wait.tv_sec = static_cast<time_t>(*sleep / 1'000'000'000);
            wait.tv_nsec = static_cast<long>(*sleep % 1'000'000'000);
            timeout = &wait;
        }
        pollfd fd{master_, POLLIN, 0};
        const int ready = ppoll(&fd, 1, timeout, &waitMask);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("ppoll");
        }
        if (ready == 0) {
            continue;
        }
        const ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got > 0) {
            if (byteNs_ == 0) {
                line_.receive(std::string(buffer, static_cast<std::size_t>(got)), monotonicMs());
            } else {
                putOnLine(inbound_, inboundFreeNs_, buffer, static_cast<std::size_t>(got),
                          monotonicNs());
            }
        } else if (got < 0 && errno != EAGAIN && errno != EINTR) {
            if (errno != EIO) {
                fail("read");
            }
            // No terminal side open: cannot happen while we hold one, but never spin on it.
            poll(nullptr, 0, 100);
        }
    }
}

void PtyServer::putOnLine(std::deque<Crossing>& way, std::int64_t& freeAtNs, const char* bytes,
                          std::size_t count, std::int64_t startNs) const {
    for (std::size_t i = 0; i < count; ++i) {
        freeAtNs = std::max(freeAtNs, startNs) + byteNs_;
        way.push_back({freeAtNs, bytes[i]});
    }
}

std::optional<std::int64_t> PtyServer::hearArrived(std::int64_t nowNs) {
    std::string arrived;
    std::optional<std::int64_t> lastNs;
    while (!inbound_.empty() && inbound_.front().atNs <= nowNs) {
        arrived += inbound_.front().byte;
        lastNs = inbound_.front().atNs;
        inbound_.pop_front();
    }
    if (lastNs) {
        line_.receive(arrived, *lastNs / 1'000'000);
    }
    return lastNs;
}

void PtyServer::deliverCrossed(std::int64_t nowNs) {
    std::string crossed;
    while (!outbound_.empty() && outbound_.front().atNs <= nowNs) {
        crossed += outbound_.front().byte;
        outbound_.pop_front();
    }
    if (!crossed.empty()) {
        writeOut(crossed);
    }
}

std::optional<std::int64_t> PtyServer::sleepNs(std::int64_t nowNs) const {
    std::optional<std::int64_t> wakeNs;
    const auto wakeBy = [&wakeNs](std::int64_t atNs) {
        wakeNs = std::min(wakeNs.value_or(atNs), atNs);
    };
    if (line_.babbling()) {
        wakeBy(nowNs + kBabbleLookNs);
    } else if (const auto next = line_.nextDueMs()) {
        wakeBy(*next * 1'000'000);
    }
    if (!inbound_.empty()) {
        wakeBy(inbound_.front().atNs);
    }
    if (!outbound_.empty()) {
        wakeBy(outbound_.front().atNs);
    }
    if (!wakeNs) {
        return std::nullopt;
    }
    return std::max<std::int64_t>(*wakeNs - nowNs, 0);
}

int PtyServer::clientBacklog() const {
    int pending = 0;
    return slave_ >= 0 && ioctl(slave_, FIONREAD, &pending) == 0 ? pending : 0;
}

void PtyServer::waitUntilTaken(int limitMs) {
    // Written bytes reach the terminal side's input queue a moment after the write returns, so
    // an empty queue counts only once the bytes were seen there, or after a short grace period.
    constexpr int kStepMs = 5;
    constexpr int kGraceMs = 100;
    bool seen = false;
    for (int waited = 0; waited < limitMs && slave_ >= 0; waited += kStepMs) {
        int pending = 0;
        if (ioctl(slave_, FIONREAD, &pending) != 0) {
            return;
        }
        seen = seen || pending > 0;
        if (pending == 0 && (seen || waited >= kGraceMs)) {
            return;
        }
        poll(nullptr, 0, kStepMs);
    }
}

// Writes the bytes at once; pacing, where there is any, has been done by the caller.
void PtyServer::writeOut(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size() && master_ >= 0) {
        const ssize_t written = ::write(master_, bytes.data() + sent, bytes.size() - sent);
        if (written > 0) {
            sent += static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno != EAGAIN) {
            fail("write");
        }
        pollfd fd{master_, POLLOUT, 0};
        if (poll(&fd, 1, kWriteStallMs) <= 0) {
            std::cerr << "dravlin-sim: the client took no bytes for " << kWriteStallMs << " ms; "
                      << bytes.size() - sent << " reply bytes were dropped\n";
            return;
        }
    }
}

} // namespace dravlin::sim
