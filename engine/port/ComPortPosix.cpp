#include "ComPort.h"

#include "Errors.h"
#include "NetworkLink.h"
#include "PollWait.h"
#include "PortMap.h"
#include "SystemReason.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <system_error>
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

// The system's reason for the last failed call, after the device it concerns.
std::string reasonFor(const std::string& device, int error) {
    return device + ": " + systemReason(error);
}

std::string inUse(const std::string& device) {
    return device + ": port se vec koristi u drugom programu (zatvorite taj program, pa pokusajte "
                    "ponovo)";
}

std::string notSerial(const std::string& device) {
    return device + ": nije serijski uredjaj (obicna datoteka, folder ili drugi uredjaj)";
}

// Why open(2) failed, in words a user can act on.
std::string openFailure(const std::string& device, int error) {
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return device + ": uredjaj ne postoji (adapter nije prikljucen, ili je ime pogresno)";
    case EACCES:
    case EPERM:
        return device + ": nemate pravo da otvorite uredjaj. Korisnik mora biti u grupi dialout "
                        "(sudo usermod -aG dialout $USER), pa se ponovo prijaviti na sistem.";
    case EBUSY:
        // Held with TIOCEXCL by another program of ours.
        return inUse(device);
    case EISDIR:
    case ENOTDIR:
        return notSerial(device);
    default:
        return reasonFor(device, error);
    }
}

int systemOpen(const std::string& path, int flags) {
    return ::open(path.c_str(), flags);
}

std::optional<bool> systemLowLatency(int fd) {
    serial_struct serial{};
    if (ioctl(fd, TIOCGSERIAL, &serial) != 0) {
        return std::nullopt;
    }
    return (serial.flags & ASYNC_LOW_LATENCY) != 0;
}

bool systemSetLowLatency(int fd, bool on) {
    serial_struct serial{};
    if (ioctl(fd, TIOCGSERIAL, &serial) != 0) {
        return false;
    }
    if (on) {
        serial.flags |= ASYNC_LOW_LATENCY;
    } else {
        serial.flags &= ~ASYNC_LOW_LATENCY;
    }
    return ioctl(fd, TIOCSSERIAL, &serial) == 0;
}

} // namespace

// The open descriptor and what the port learnt about the device behind it.
struct ComPort::Device {
    static constexpr unsigned long kTimerSlackNs = 1000;

    int fd = -1;
    std::string path;
    // The thread's timer slack before open, given back at close; 0 when none was taken.
    unsigned long savedTimerSlackNs = 0;
    // Low latency was off and we turned it on: put back at close.
    bool lowLatencyTaken = false;
    bool lost = false;
    std::string lossReason;

    void markLost(std::string reason) {
        lost = true;
        lossReason = std::move(reason);
    }
};

ComPort::ComPort(const PortSettings& settings, DriverSeam seam)
    : settings_(settings), seam_(std::move(seam)), device_(std::make_unique<Device>()) {
    if (!seam_.openDevice) {
        seam_.openDevice = systemOpen;
    }
    if (!seam_.lowLatency) {
        seam_.lowLatency = systemLowLatency;
    }
    if (!seam_.setLowLatency) {
        seam_.setLowLatency = systemSetLowLatency;
    }
}

ComPort::~ComPort() {
    close();
}

std::string ComPort::devicePath(int port) {
    return resolvePortDevice(port);
}

bool ComPort::isOpen() const {
    return remote_ != nullptr || device_->fd >= 0;
}

bool ComPort::deviceLost() const {
    return remote_ ? remote_->deviceLost() : device_->lost;
}

std::string ComPort::lossDetail() const {
    return remote_ ? lossDetailOf(*remote_) : device_->lossReason;
}

bool ComPort::open() {
    Device& d = *device_;
    if (isOpen()) {
        return true;
    }
    if ((remote_ = openNetworkLinkFor(settings_))) {
        return true;
    }
    const std::string path = devicePath(settings_.port);
    const int fd = seam_.openDevice(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        throw CommError{kErrorOpeningPort, openFailure(path, errno)};
    }
    // A plain file opens like a device; checked before anything is done to it.
    if (!isatty(fd)) {
        ::close(fd);
        throw CommError{kErrorOpeningPort, notSerial(path)};
    }
    // The port is ours alone, as an unshared open is on Windows: the lock keeps out our own
    // programs, TIOCEXCL (once the port is set up) those that take no lock, such as a terminal
    // program. Neither writes a byte.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        throw CommError{kErrorOpeningPort,
                        error == EWOULDBLOCK ? inUse(path) : reasonFor(path, error)};
    }
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        const int error = errno;
        ::close(fd);
        throw CommError{kErrorReadingSettings, reasonFor(path, error)};
    }
    if (!applySettings(tio, settings_)) {
        ::close(fd);
        throw CommError{kErrorApplyingSettings,
                        path + ": no such line (" + std::to_string(settings_.baudRate) + " baud, " +
                            std::to_string(settings_.byteSize) + " data bits)"};
    }
    // RTS control code 1 and DTR control code 1 mean "line on"; everything else starts off.
    if (tcsetattr(fd, TCSANOW, &tio) != 0 ||
        !setModemLine(fd, TIOCM_RTS, settings_.handshake == 1) ||
        !setModemLine(fd, TIOCM_DTR, settings_.dtrControl == 1)) {
        const int error = errno;
        ::close(fd);
        throw CommError{kErrorApplyingSettings, reasonFor(path, error)};
    }
    ioctl(fd, TIOCEXCL);
    // An FTDI adapter otherwise holds received bytes up to 16 ms; a device without the setting
    // is used as it is.
    const std::optional<bool> lowLatency = seam_.lowLatency(fd);
    d.lowLatencyTaken = lowLatency && !*lowLatency && seam_.setLowLatency(fd, true);
    d.fd = fd;
    d.path = path;
    d.lost = false;
    d.lossReason.clear();
    forgetUnread();
    // The waits of this thread are the line's timing while the port is open: the default slack
    // of 50 us would lengthen every exchange's 1 ms drain by up to 5%.
    const int slack = prctl(PR_GET_TIMERSLACK);
    if (slack > 0) {
        d.savedTimerSlackNs = static_cast<unsigned long>(slack);
        prctl(PR_SET_TIMERSLACK, Device::kTimerSlackNs);
    }
    return true;
}

bool ComPort::close() {
    if (remote_) {
        const bool closed = remote_->close();
        remote_.reset();
        forgetUnread();
        return closed;
    }
    Device& d = *device_;
    if (d.fd < 0) {
        return false;
    }
    const int fd = d.fd;
    d.fd = -1;
    forgetUnread();
    if (d.savedTimerSlackNs > 0) {
        prctl(PR_SET_TIMERSLACK, d.savedTimerSlackNs);
        d.savedTimerSlackNs = 0;
    }
    if (d.lowLatencyTaken) {
        seam_.setLowLatency(fd, false);
        d.lowLatencyTaken = false;
    }
    // The next holder may be a program that takes no lock; the lock itself goes with the close.
    ioctl(fd, TIOCNXCL);
    return ::close(fd) == 0;
}

bool ComPort::write(const std::string& text) {
    if (remote_) {
        return remote_->write(text);
    }
    Device& d = *device_;
    if (d.fd < 0) {
        throw CommError{kErrorWriting, devicePath(settings_.port) + ": port nije otvoren"};
    }
    if (d.lost) {
        throw CommError{kErrorWriting, d.lossReason};
    }
    // Bounded so a line held by flow control cannot hang the program: the text's time on the
    // wire at the configured speed, plus a generous margin.
    const int baud = settings_.baudRate > 0 ? settings_.baudRate : 9600;
    const std::int64_t deadline =
        monotonicMs() + 5000 + static_cast<std::int64_t>(text.size()) * 10 * 1000 / baud;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(d.fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            const short ready = waitFor(d.fd, POLLOUT, deadline);
            if (ready & POLLOUT) {
                continue;
            }
            if ((ready & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
                d.markLost(d.path + ": " + kHungUpReason);
                throw CommError{kErrorWriting, d.lossReason};
            }
            // Held by flow control past the bound: the device is there but takes nothing.
            throw CommError{kErrorWriting, d.path + ": uredjaj ne prima vise bajtova"};
        }
        // EIO, ENXIO, ENODEV: the device has gone from under the open port.
        d.markLost(reasonFor(d.path, n < 0 ? errno : EIO));
        throw CommError{kErrorWriting, d.lossReason};
    }
    return true;
}

// A hung-up terminal reads as ready with nothing in it (end of file, or an error): the device has
// gone.
std::string ComPort::readAvailable(int waitMs) {
    if (remote_) {
        return readAvailableOf(*remote_, waitMs);
    }
    Device& d = *device_;
    if (d.fd < 0) {
        throw CommError{kErrorReadingTimeout, devicePath(settings_.port) + ": port nije otvoren"};
    }
    if (d.lost) {
        return {};
    }
    const std::int64_t deadline = monotonicMs() + waitMs;
    for (;;) {
        const short ready = waitFor(d.fd, POLLIN, deadline);
        const bool hungUp = (ready & (POLLHUP | POLLERR | POLLNVAL)) != 0;
        if (!(ready & POLLIN)) {
            if (hungUp) {
                d.markLost(d.path + ": " + kHungUpReason);
            }
            return {};
        }
        // The longest reply of the protocol is about 300 bytes; a few of them fit.
        char buffer[4096];
        const ssize_t n = ::read(d.fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EAGAIN || errno == EINTR) && !hungUp) {
            continue;
        }
        if (n <= 0) {
            d.markLost(n == 0 ? d.path + ": " + kHungUpReason : reasonFor(d.path, errno));
            return {};
        }
        return std::string(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace dravlin
