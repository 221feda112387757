#pragma once

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// A pseudo-terminal whose slave side stands in for a serial device; the test plays the register on
// the master side.
class PtyPair {
public:
    PtyPair() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        slavePath_ = ptsname(master_);
        termios tio{};
        tcgetattr(master_, &tio);
        cfmakeraw(&tio);
        tcsetattr(master_, TCSANOW, &tio);
    }
    ~PtyPair() {
        if (master_ >= 0) {
            ::close(master_);
        }
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& slavePath() const { return slavePath_; }
    int master() const { return master_; }

    void send(const std::string& bytes) const {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno != EINTR && errno != EAGAIN) {
                throw std::runtime_error("pty write failed");
            }
            done += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
    }

    // Sends bytes and waits (bounded) until all of them are in the slave side's input queue, so
    // that a read there takes them in one call. False when they did not all arrive.
    bool sendQueued(const std::string& bytes) const {
        const int fd = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        send(bytes);
        int queued = 0;
        for (int tries = 0; tries < 1000 && queued < static_cast<int>(bytes.size()); ++tries) {
            if (ioctl(fd, FIONREAD, &queued) != 0) {
                break;
            }
            poll(nullptr, 0, 1);
        }
        ::close(fd);
        return queued == static_cast<int>(bytes.size());
    }

    // Reads what the slave side wrote until count bytes are in or the line is quiet for quietMs.
    std::string receive(std::size_t count, int quietMs = 1000) const {
        std::string got;
        char buffer[512];
        while (got.size() < count) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, quietMs) <= 0) {
                break;
            }
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

    // The far end goes away, as an unplugged adapter does: the slave side is hung up.
    void hangUp() {
        if (master_ >= 0) {
            ::close(master_);
            master_ = -1;
        }
    }

    // Points DRAVLIN_COM<port> at the slave side.
    void exportAs(int port) const {
        ::setenv(("DRAVLIN_COM" + std::to_string(port)).c_str(), slavePath_.c_str(), 1);
    }

private:
    int master_ = -1;
    std::string slavePath_;
};
