#include "ComPort.h"

#include "Errors.h"
#include "NetworkLink.h"
#include "WindowsSystemText.h"

#include <windows.h>

#include <mmsystem.h>

#include <array>
#include <cstdint>

namespace dravlin {

namespace {

// The rates the header promises; Windows itself would take any number and fail later on the wire.
constexpr std::array<int, 8> kBitRates = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// Marks a read wait the port has not been given yet.
constexpr DWORD kNoWaitSet = MAXDWORD;

std::string portName(int port) {
    return "COM" + std::to_string(port);
}

std::string reasonFor(const std::string& port, DWORD error) {
    return port + ": " + systemText(error);
}

// Why CreateFile failed, in words a user can act on.
std::string openFailure(const std::string& port, DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return port + ": uredjaj ne postoji (adapter nije prikljucen, ili je broj porta pogresan)";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        // A COM port opens for one program at a time; the second is refused this way.
        return port + ": port se vec koristi u drugom programu (zatvorite taj program, pa "
                      "pokusajte ponovo)";
    default:
        return reasonFor(port, error);
    }
}

bool validSettings(const PortSettings& s) {
    bool knownRate = false;
    for (const int rate : kBitRates) {
        knownRate = knownRate || rate == s.baudRate;
    }
    return knownRate && s.byteSize >= 5 && s.byteSize <= 8 && s.parity >= port::kNoParity &&
           s.parity <= port::kSpaceParity && s.stopBits >= port::kOneStopBit &&
           s.stopBits <= port::kTwoStopBits && s.handshake >= 0 && s.handshake <= 3 &&
           s.dtrControl >= 0 && s.dtrControl <= 3;
}

void applySettings(DCB& dcb, const PortSettings& s) {
    dcb.BaudRate = static_cast<DWORD>(s.baudRate);
    dcb.ByteSize = static_cast<BYTE>(s.byteSize);
    dcb.Parity = static_cast<BYTE>(s.parity);
    dcb.StopBits = static_cast<BYTE>(s.stopBits);
    dcb.fOutxCtsFlow = (s.handshake & 1) != 0;
    dcb.fRtsControl = static_cast<DWORD>(s.handshake) & 3;
    dcb.fDtrControl = static_cast<DWORD>(s.dtrControl) & 3;
    // The reader drops XON/XOFF and ends a read at NUL itself: the driver must neither act on
    // nor swallow them, nor stop the port on a line error.
    dcb.fBinary = TRUE;
    dcb.fParity = s.parity != port::kNoParity;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fNull = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fAbortOnError = FALSE;
}

} // namespace

// The open handle and what the port learnt about the device behind it.
struct ComPort::Device {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::string name;
    // The read wait the port holds now, so that the many 1 ms drains cost no extra system call.
    DWORD readWaitMs = kNoWaitSet;
    // The system timer was set to 1 ms while open: Windows otherwise rounds every short read
    // time-out up to its 15.6 ms tick, which would stretch each exchange's drain.
    bool timerTaken = false;
    bool lost = false;
    std::string lossReason;

    void markLost(std::string reason) {
        lost = true;
        lossReason = std::move(reason);
    }

    // Marks the device lost when the port no longer answers.
    void checkStillThere() {
        DWORD errors = 0;
        COMSTAT queue{};
        if (!ClearCommError(handle, &errors, &queue)) {
            markLost(name + ": " + systemText(GetLastError()));
        }
    }

    // A read waits up to n ms for the first byte, then returns once the line has been quiet for
    // 1 ms, with every byte that came. (MAXDWORD, MAXDWORD, n would say "return with the first
    // byte" on Windows, but Wine sits out the whole n ms with bytes waiting.) MAXDWORD, 0, 0
    // returns at once, also with nothing. Writes get the text's time on the wire plus a generous
    // margin, as on POSIX, so that a line held by flow control cannot hang the program.
    bool setReadWait(DWORD waitMs, int baudRate) {
        if (waitMs == readWaitMs) {
            return true;
        }
        COMMTIMEOUTS timeouts{};
        timeouts.ReadIntervalTimeout = waitMs > 0 ? 1 : MAXDWORD;
        timeouts.ReadTotalTimeoutConstant = waitMs;
        timeouts.WriteTotalTimeoutMultiplier = static_cast<DWORD>(10 * 1000 / baudRate + 1);
        timeouts.WriteTotalTimeoutConstant = 5000;
        if (!SetCommTimeouts(handle, &timeouts)) {
            readWaitMs = kNoWaitSet;
            return false;
        }
        readWaitMs = waitMs;
        return true;
    }
};

ComPort::ComPort(const PortSettings& settings, DriverSeam seam)
    : settings_(settings), seam_(std::move(seam)), device_(std::make_unique<Device>()) {}

ComPort::~ComPort() {
    close();
}

// The \\.\ form reaches COM10 and above too, which the bare name does not.
std::string ComPort::devicePath(int port) {
    return "\\\\.\\" + portName(port);
}

bool ComPort::isOpen() const {
    return remote_ != nullptr || device_->handle != INVALID_HANDLE_VALUE;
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
    const std::string name = portName(settings_.port);
    const HANDLE handle =
        CreateFileA(devicePath(settings_.port).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        throw CommError{kErrorOpeningPort, openFailure(name, GetLastError())};
    }
    // A disk file opens like a device; checked before anything is done to it.
    if (GetFileType(handle) != FILE_TYPE_CHAR) {
        CloseHandle(handle);
        throw CommError{kErrorOpeningPort,
                        name + ": nije serijski uredjaj (obicna datoteka, folder ili drugi "
                               "uredjaj)"};
    }
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(handle, &dcb)) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        throw CommError{kErrorReadingSettings, reasonFor(name, error)};
    }
    if (!validSettings(settings_)) {
        CloseHandle(handle);
        throw CommError{kErrorApplyingSettings,
                        name + ": no such line (" + std::to_string(settings_.baudRate) + " baud, " +
                            std::to_string(settings_.byteSize) + " data bits)"};
    }
    applySettings(dcb, settings_);
    if (!SetCommState(handle, &dcb)) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        throw CommError{kErrorApplyingSettings, reasonFor(name, error)};
    }
    d.handle = handle;
    d.name = name;
    d.readWaitMs = kNoWaitSet;
    // Between reads the port waits for nothing.
    if (!d.setReadWait(0, settings_.baudRate)) {
        const DWORD error = GetLastError();
        d.handle = INVALID_HANDLE_VALUE;
        CloseHandle(handle);
        throw CommError{kErrorApplyingTimeout, reasonFor(name, error)};
    }
    d.lost = false;
    d.lossReason.clear();
    forgetUnread();
    d.timerTaken = timeBeginPeriod(1) == TIMERR_NOERROR;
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
    if (!isOpen()) {
        return false;
    }
    const HANDLE handle = d.handle;
    d.handle = INVALID_HANDLE_VALUE;
    d.readWaitMs = kNoWaitSet;
    forgetUnread();
    if (d.timerTaken) {
        timeEndPeriod(1);
        d.timerTaken = false;
    }
    return CloseHandle(handle) != 0;
}

bool ComPort::write(const std::string& text) {
    if (remote_) {
        return remote_->write(text);
    }
    Device& d = *device_;
    if (!isOpen()) {
        throw CommError{kErrorWriting, portName(settings_.port) + ": port is not open"};
    }
    if (d.lost) {
        throw CommError{kErrorWriting, d.lossReason};
    }
    DWORD written = 0;
    if (!WriteFile(d.handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
        d.markLost(reasonFor(d.name, GetLastError()));
        throw CommError{kErrorWriting, d.lossReason};
    }
    if (written < text.size()) {
        // The write time-out ran out: the device is there but takes nothing.
        throw CommError{kErrorWriting, d.name + ": the device takes no more bytes"};
    }
    return true;
}

// A device that has gone from under the open port (adapter unplugged, far end hung up) fails
// ReadFile on Windows, but under Wine a read then only times out; both fail ClearCommError.
std::string ComPort::readAvailable(int waitMs) {
    if (remote_) {
        return readAvailableOf(*remote_, waitMs);
    }
    Device& d = *device_;
    if (!isOpen()) {
        throw CommError{kErrorReadingTimeout, portName(settings_.port) + ": port is not open"};
    }
    if (d.lost) {
        return {};
    }
    if (!d.setReadWait(static_cast<DWORD>(waitMs), settings_.baudRate)) {
        throw CommError{kErrorApplyingTimeout, reasonFor(d.name, GetLastError())};
    }
    // The longest reply of the protocol is about 300 bytes; a few of them fit.
    char buffer[4096];
    DWORD n = 0;
    if (!ReadFile(d.handle, buffer, sizeof buffer, &n, nullptr)) {
        d.markLost(reasonFor(d.name, GetLastError()));
        return {};
    }
    if (n == 0) {
        d.checkStillThere();
    }
    return std::string(buffer, n);
}

} // namespace dravlin
