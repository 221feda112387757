#include "ComPort.h"

#include "Errors.h"
#include "Text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

namespace dravlin {

namespace {

speed_t speedCode(int baudRate) {
    switch (baudRate) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B0;
    }
}

tcflag_t sizeFlag(int byteSize) {
    switch (byteSize) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    case 8:
        return CS8;
    default:
        return 0;
    }
}

// Fills the terminal block from the Windows-style codes; false when a value has no POSIX form.
bool applySettings(termios& tio, const PortSettings& s) {
    cfmakeraw(&tio);
    const speed_t speed = speedCode(s.baudRate);
    const tcflag_t size = sizeFlag(s.byteSize);
    if (speed == B0 || size == 0 || s.parity < port::kNoParity || s.parity > port::kSpaceParity ||
        s.stopBits < port::kOneStopBit || s.stopBits > port::kTwoStopBits) {
        return false;
    }
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    tio.c_cflag |= size | CLOCAL | CREAD;
    switch (s.parity) {
    case port::kOddParity:
        tio.c_cflag |= PARENB | PARODD;
        break;
    case port::kEvenParity:
        tio.c_cflag |= PARENB;
        break;
    case port::kMarkParity:
        tio.c_cflag |= PARENB | PARODD | CMSPAR;
        break;
    case port::kSpaceParity:
        tio.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }
    // POSIX knows no one and a half stop bits; two is the nearest.
    if (s.stopBits != port::kOneStopBit) {
        tio.c_cflag |= CSTOPB;
    }
    if (s.handshake & 1) {
        tio.c_cflag |= CRTSCTS;
    }
    // The reader drops XON/XOFF itself; the driver must neither act on nor swallow them.
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    return true;
}

// Raises or drops one modem line. A pseudo-terminal has none (ENOTTY, EINVAL): nothing to set.
bool setModemLine(int fd, int line, bool on) {
    if (ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line) == 0) {
        return true;
    }
    return errno == ENOTTY || errno == EINVAL;
}

std::int64_t monotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Waits for the descriptor until the deadline; poll is restarted after a signal.
short waitFor(int fd, short events, std::int64_t deadlineMs) {
    for (;;) {
        const std::int64_t left = deadlineMs - monotonicMs();
        pollfd p{fd, events, 0};
        const int n = poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
        if (n > 0) {
            return p.revents;
        }
        if (n == 0 || errno != EINTR) {
            return 0;
        }
    }
}

} // namespace

ComPort::ComPort(const PortSettings& settings) : settings_(settings) {}

ComPort::~ComPort() {
    close();
}

std::string ComPort::devicePath(int port) {
    const std::string variable = "DRAVLIN_COM" + std::to_string(port);
    if (const char* override = std::getenv(variable.c_str()); override && *override) {
        return override;
    }
    return "/dev/ttyS" + std::to_string(port - 1);
}

bool ComPort::open() {
    if (fd_ >= 0) {
        return true;
    }
    const int fd =
        ::open(devicePath(settings_.port).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        throw CommError{kErrorOpeningPort};
    }
    // The port is ours alone, as an unshared open is on Windows: a second holder is refused.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        throw CommError{kErrorOpeningPort};
    }
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        ::close(fd);
        throw CommError{kErrorReadingSettings};
    }
    // RTS control code 1 and DTR control code 1 mean "line on"; everything else starts off.
    if (!applySettings(tio, settings_) || tcsetattr(fd, TCSANOW, &tio) != 0 ||
        !setModemLine(fd, TIOCM_RTS, settings_.handshake == 1) ||
        !setModemLine(fd, TIOCM_DTR, settings_.dtrControl == 1)) {
        ::close(fd);
        throw CommError{kErrorApplyingSettings};
    }
    fd_ = fd;
    readTimeoutMs_ = 0;
    lost_ = false;
    bufferAt_ = bufferEnd_ = 0;
    // The waits of this thread are the line's timing while the port is open: the default slack
    // of 50 us would lengthen every exchange's 1 ms drain by up to 5%.
    const int slack = prctl(PR_GET_TIMERSLACK);
    if (slack > 0) {
        savedTimerSlackNs_ = static_cast<unsigned long>(slack);
        prctl(PR_SET_TIMERSLACK, kTimerSlackNs);
    }
    return true;
}

bool ComPort::close() {
    if (fd_ < 0) {
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    bufferAt_ = bufferEnd_ = 0;
    if (savedTimerSlackNs_ > 0) {
        prctl(PR_SET_TIMERSLACK, savedTimerSlackNs_);
        savedTimerSlackNs_ = 0;
    }
    return ::close(fd) == 0;
}

bool ComPort::write(const std::string& text) {
    if (fd_ < 0 || lost_) {
        throw CommError{kErrorWriting};
    }
    // Bounded so a line held by flow control cannot hang the program: the text's time on the
    // wire at the configured speed, plus a generous margin.
    const int baud = settings_.baudRate > 0 ? settings_.baudRate : 9600;
    const std::int64_t deadline =
        monotonicMs() + 5000 + static_cast<std::int64_t>(text.size()) * 10 * 1000 / baud;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            const short ready = waitFor(fd_, POLLOUT, deadline);
            if (ready & POLLOUT) {
                continue;
            }
            // Held by flow control past the bound: the device is there but takes nothing.
            lost_ = (ready & (POLLHUP | POLLERR | POLLNVAL)) != 0;
            throw CommError{kErrorWriting};
        }
        // EIO, ENXIO, ENODEV: the device has gone from under the open port.
        lost_ = true;
        throw CommError{kErrorWriting};
    }
    return true;
}

bool ComPort::setReadTimeout(int timeoutMs) {
    if (fd_ < 0) {
        throw CommError{kErrorReadingTimeout};
    }
    if (timeoutMs < 0) {
        throw CommError{kErrorApplyingTimeout};
    }
    readTimeoutMs_ = timeoutMs;
    return true;
}

// With a wait hook the wait is cut into short slices and the hook runs between them; the deadline
// stays the same.
short ComPort::waitForByte(std::int64_t deadlineMs) const {
    if (!hasWaitHook()) {
        return waitFor(fd_, POLLIN, deadlineMs);
    }
    constexpr std::int64_t kSliceMs = 20;
    for (;;) {
        const short ready = waitFor(fd_, POLLIN, std::min(deadlineMs, monotonicMs() + kSliceMs));
        if (ready != 0 || monotonicMs() >= deadlineMs) {
            return ready;
        }
        notifyWaiting();
    }
}

// One byte, waiting at most the read time-out for it. XON/XOFF are skipped and the next byte is
// awaited in their place; NUL, a late byte or a failing read give the empty piece.
std::string ComPort::readOne() {
    if (lost_) {
        return {};
    }
    for (;;) {
        if (bufferAt_ == bufferEnd_ && !fillBuffer(monotonicMs() + readTimeoutMs_)) {
            return {};
        }
        const char byte = buffer_[bufferAt_++];
        if (byte == '\0') {
            return {};
        }
        if (byte == ctl::XON || byte == ctl::XOFF) {
            continue;
        }
        return std::string(1, byte);
    }
}

// Reads what has arrived into the empty buffer, waiting until the deadline for the first byte.
// A hung-up terminal reads as ready with nothing in it (end of file, or an error): the device has
// gone. Bytes read before that are still handed out.
bool ComPort::fillBuffer(std::int64_t deadlineMs) {
    for (;;) {
        const short ready = waitForByte(deadlineMs);
        const bool hungUp = (ready & (POLLHUP | POLLERR | POLLNVAL)) != 0;
        if (!(ready & POLLIN)) {
            lost_ = hungUp;
            return false;
        }
        const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
        if (n < 0 && (errno == EAGAIN || errno == EINTR) && !hungUp) {
            continue;
        }
        if (n <= 0) {
            lost_ = true;
            return false;
        }
        bufferAt_ = 0;
        bufferEnd_ = static_cast<std::size_t>(n);
        return true;
    }
}

std::string ComPort::readUntil(const std::string& terminator, int timeoutMs) {
    setReadTimeout(timeoutMs);
    const std::string got =
        gatherUntil(terminator.empty() ? '\0' : terminator[0], [this] { return readOne(); });
    setReadTimeout(0);
    notifyReceived(got);
    failIfLost();
    return got;
}

std::string ComPort::readCount(int count, int timeoutMs) {
    setReadTimeout(timeoutMs);
    const std::string got = gatherCount(count, [this] { return readOne(); });
    setReadTimeout(0);
    notifyReceived(got);
    failIfLost();
    return got;
}

// What came before the loss has been shown; waiting on a device that is gone would only end in a
// time-out much later.
void ComPort::failIfLost() const {
    if (lost_) {
        throw CommError{kErrorReadingPort};
    }
}

} // namespace dravlin
