/*
 * Drives a Linux tty as a Device. open locks the port exclusively, sets raw mode and only then
 * hands the device over. Settings changes read, alter and rewrite the termios state under mutex_,
 * re-applying any custom rate. read and write take no lock: each copies fd_ and loops around
 * poll() against a deadline built from the stored time-outs. After close, calls report
 * InvalidHandle once their argument checks pass.
 */
#include "device/tty/TtyDevice.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

#include "device/LineState.h"
#include "device/tty/TtyCustomBaud.h"

namespace zm::device {

namespace {

using SteadyClock = std::chrono::steady_clock;

// B0 marks a rate with no constant, such as 14400, which setBaudRate then sends through the
// termios2 path.
speed_t standardSpeed(std::uint32_t baud) {
    static constexpr std::pair<std::uint32_t, speed_t> kSpeeds[] = {
        {300, B300},       {600, B600},       {1200, B1200},       {2400, B2400},       {4800, B4800},
        {9600, B9600},     {19200, B19200},   {38400, B38400},     {57600, B57600},     {115200, B115200},
        {230400, B230400}, {460800, B460800}, {500000, B500000},   {576000, B576000},   {921600, B921600},
        {1000000, B1000000}, {1500000, B1500000}, {2000000, B2000000}, {3000000, B3000000},
    };
    for (const auto& [rate, speed] : kSpeeds)
        if (rate == baud) return speed;
    return B0;
}

// Lines without modem control (pseudo-terminals, some bridges) answer the
// modem ioctls with these; they are not faults of the port.
bool noModemLines(int error) { return error == ENOTTY || error == EINVAL; }

// Milliseconds left until `deadline`, rounded up so poll() does not return
// just before it; 0 once it has passed.
int remainingMs(SteadyClock::time_point deadline) {
    // For example, 0.3 ms left gives 1; a deadline already passed gives 0, so poll() returns at
    // once.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on `fd`; -1 ms waits without limit. Returns the revents
// (0 on time-out) or -1 on failure.
int waitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, timeoutMs);
        if (n >= 0) return n == 0 ? 0 : p.revents;
        if (errno != EINTR) return -1;
    }
}

Status openFailure(int error) {
    switch (error) {
        case ENOENT:
        case ENXIO:
        case ENODEV: return Status::DeviceNotFound;
        case EACCES:
        case EPERM: return Status::AccessDenied;  // not in the port's group (dialout)
        default: return Status::DeviceNotOpened;
    }
}

}  // namespace

Status TtyDevice::open(const std::string& path, std::unique_ptr<Device>& device) {
    // O_NONBLOCK keeps open from waiting for carrier and keeps read and write from blocking,
    // leaving all waiting to poll(). O_NOCTTY keeps the port from becoming a controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return openFailure(errno);
    // tty owns the descriptor from here on, so every early return below closes it through the
    // destructor.
    std::unique_ptr<TtyDevice> tty(new TtyDevice(fd));
    // One owner per port, as with D2XX: a second open fails as busy.
    if (!::isatty(fd)) return Status::DeviceNotOpened;
    // flock locks belong to the open file description, so a second open of the port, in this
    // process or another, gets EWOULDBLOCK and is reported as busy.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? Status::DeviceBusy : Status::DeviceNotOpened;
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return Status::DeviceNotOpened;
    ::cfmakeraw(&tio);
    // CLOCAL lets the port work without carrier; CREAD turns the receiver on.
    tio.c_cflag |= CLOCAL | CREAD;
    // read() then returns at once with whatever is buffered; time-outs come from poll() instead.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (!ok(tty->applyLine(tio))) return Status::DeviceNotOpened;
    device = std::move(tty);
    return Status::Ok;
}

TtyDevice::~TtyDevice() { close(); }

// Takes no lock: its callers are open, before the device is handed out, and changeLine and
// setBaudRate with mutex_ held. The custom rate is set again after tcsetattr so that other setting
// changes keep it.
Status TtyDevice::applyLine(const termios& tio) {
    const int fd = fd_;
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) return Status::IoError;
    if (customBaud_ != 0 && !setCustomBaudRate(fd, customBaud_)) return Status::IoError;
    return Status::Ok;
}

template <typename Change>
Status TtyDevice::changeLine(Change change) {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return Status::InvalidHandle;
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0) return Status::IoError;
    if (const Status s = change(tio); !ok(s)) return s;
    return applyLine(tio);
}

Status TtyDevice::reset() { return purge(PurgeRx | PurgeTx); }

// Example: 14400 goes through setCustomBaudRate and is remembered in customBaud_. A later 9600
// clears customBaud_ before applyLine, or applyLine would set 14400 again over it.
Status TtyDevice::setBaudRate(std::uint32_t baud) {
    if (const Status s = checkBaudRate(baud); !ok(s)) return s;
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return Status::InvalidHandle;
    const speed_t speed = standardSpeed(baud);
    if (speed == B0) {
        if (!setCustomBaudRate(fd_, baud)) return Status::InvalidBaudRate;
        customBaud_ = baud;
        return Status::Ok;
    }
    customBaud_ = 0;
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0) return Status::IoError;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    return ok(applyLine(tio)) ? Status::Ok : Status::InvalidBaudRate;
}

Status TtyDevice::setDataCharacteristics(std::uint8_t wordLength, std::uint8_t stopBits, std::uint8_t parity) {
    if (const Status s = checkDataCharacteristics(wordLength, stopBits, parity); !ok(s)) return s;
    return changeLine([&](termios& tio) {
        // Old size, stop and parity bits are cleared first. Any word length but Bits7 gives eight
        // bits, and an unlisted parity leaves parity off.
        tio.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
        tio.c_cflag |= wordLength == Bits7 ? CS7 : CS8;
        if (stopBits == StopBits2) tio.c_cflag |= CSTOPB;
        switch (parity) {
            case ParityOdd: tio.c_cflag |= PARENB | PARODD; break;
            case ParityEven: tio.c_cflag |= PARENB; break;
            case ParityMark: tio.c_cflag |= PARENB | CMSPAR | PARODD; break;
            case ParitySpace: tio.c_cflag |= PARENB | CMSPAR; break;
            default: break;
        }
        return Status::Ok;
    });
}

Status TtyDevice::setFlowControl(std::uint16_t mode, std::uint8_t xon, std::uint8_t xoff) {
    if (const Status s = checkFlowControl(mode); !ok(s)) return s;
    if (mode == FlowDtrDsr) return Status::NotSupported;
    return changeLine([&](termios& tio) {
        // Both kinds of flow control are cleared first, so modes never combine and any other mode
        // leaves none; xon and xoff are stored only for XON/XOFF.
        tio.c_cflag &= ~CRTSCTS;
        tio.c_iflag &= ~(IXON | IXOFF | IXANY);
        if (mode == FlowRtsCts) tio.c_cflag |= CRTSCTS;
        if (mode == FlowXonXoff) {
            tio.c_iflag |= IXON | IXOFF;
            tio.c_cc[VSTART] = xon;
            tio.c_cc[VSTOP] = xoff;
        }
        return Status::Ok;
    });
}

Status TtyDevice::setChars(std::uint8_t, bool, std::uint8_t, bool) { return fd_ < 0 ? Status::InvalidHandle : Status::Ok; }

Status TtyDevice::setEventNotification(std::uint32_t) { return fd_ < 0 ? Status::InvalidHandle : Status::Ok; }

Status TtyDevice::setLatencyTimer(std::uint8_t ms) {
    if (fd_ < 0) return Status::InvalidHandle;
    return checkLatency(ms);
}

Status TtyDevice::setModemLine(int bit, bool on) {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return Status::InvalidHandle;
    // Errors from ports without modem lines count as success.
    if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit) == 0 || noModemLines(errno)) return Status::Ok;
    return Status::IoError;
}

Status TtyDevice::setDtr(bool on) { return setModemLine(TIOCM_DTR, on); }

Status TtyDevice::setRts(bool on) { return setModemLine(TIOCM_RTS, on); }

Status TtyDevice::setTimeouts(std::uint32_t readMs, std::uint32_t writeMs) {
    if (fd_ < 0) return Status::InvalidHandle;
    readTimeoutMs_ = readMs;
    writeTimeoutMs_ = writeMs;
    return Status::Ok;
}

Status TtyDevice::purge(std::uint32_t mask) {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return Status::InvalidHandle;
    const bool rx = mask & PurgeRx;
    const bool tx = mask & PurgeTx;
    // A mask naming neither queue succeeds without a call; both queues map to one TCIOFLUSH.
    if (!rx && !tx) return Status::Ok;
    const int queue = rx && tx ? TCIOFLUSH : rx ? TCIFLUSH : TCOFLUSH;
    return ::tcflush(fd_, queue) == 0 ? Status::Ok : Status::IoError;
}

Status TtyDevice::getModemStatus(std::uint32_t& status) {
    // Cleared first, so a closed port or one without modem lines reports nothing asserted; only
    // CTS and DSR are mapped.
    status = 0;
    std::lock_guard lock(mutex_);
    if (fd_ < 0) return Status::InvalidHandle;
    int lines = 0;
    if (::ioctl(fd_, TIOCMGET, &lines) != 0) return noModemLines(errno) ? Status::Ok : Status::IoError;
    if (lines & TIOCM_CTS) status |= ModemCts;
    if (lines & TIOCM_DSR) status |= ModemDsr;
    return Status::Ok;
}

bool TtyDevice::hungUp() const {
    // A hung-up tty also reports POLLIN (reads give end of file), so the
    // hang-up bits alone decide; callers ask only when nothing is waiting.
    const int revents = waitFor(fd_, POLLIN, 0);
    // A zero time-out only samples the state, and a poll failure also counts as hung up.
    return revents < 0 || (revents & (POLLHUP | POLLERR | POLLNVAL));
}

Status TtyDevice::getStatus(std::uint32_t& rxBytes, std::uint32_t& txBytes, std::uint32_t& events) {
    rxBytes = txBytes = events = 0;
    // Takes no lock and reads fd_ once; events always stays 0.
    const int fd = fd_;
    if (fd < 0) return Status::InvalidHandle;
    int waiting = 0;
    // An unplugged adapter still answers FIONREAD; the hang-up tells.
    if (::ioctl(fd, FIONREAD, &waiting) != 0 || (waiting == 0 && hungUp())) return Status::IoError;
    int outgoing = 0;
    // A failed TIOCOUTQ counts as nothing queued rather than as an error.
    if (::ioctl(fd, TIOCOUTQ, &outgoing) != 0) outgoing = 0;
    rxBytes = static_cast<std::uint32_t>(waiting);
    txBytes = static_cast<std::uint32_t>(outgoing);
    return Status::Ok;
}

Status TtyDevice::read(void* buffer, std::uint32_t count, std::uint32_t& got) {
    got = 0;
    const int fd = fd_;
    if (fd < 0) return Status::InvalidHandle;
    auto* bytes = static_cast<char*>(buffer);
    // One deadline covers the whole call. Example: with a 100 ms time-out, 10 bytes asked and 4
    // arriving before the line goes quiet, the call returns Ok with got 4 after 100 ms. A 0 ms
    // time-out returns only what is already buffered.
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(readTimeoutMs_.load());
    while (got < count) {
        const int revents = waitFor(fd, POLLIN, remainingMs(deadline));
        if (revents < 0) return Status::IoError;
        if (revents == 0) {
            if (SteadyClock::now() >= deadline) break;  // time-out: a short read is still a success
            continue;
        }
        const ssize_t n = ::read(fd, bytes + got, count - got);
        if (n > 0) {
            got += static_cast<std::uint32_t>(n);
            continue;
        }
        // EAGAIN after POLLIN is a spurious wake-up; it and EINTR just retry.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        // End of file or EIO: the other end hung up (adapter unplugged).
        return got > 0 ? Status::Ok : Status::IoError;
    }
    return Status::Ok;
}

Status TtyDevice::write(const void* buffer, std::uint32_t count, std::uint32_t& written) {
    written = 0;
    const int fd = fd_;
    if (fd < 0) return Status::InvalidHandle;
    const auto* bytes = static_cast<const char*>(buffer);
    const std::uint32_t timeoutMs = writeTimeoutMs_;
    // poll() is used only once the kernel buffer is full. A 0 ms write time-out waits without
    // limit, unlike a 0 ms read time-out.
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    while (written < count) {
        const ssize_t n = ::write(fd, bytes + written, count - written);
        if (n > 0) {
            written += static_cast<std::uint32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return Status::IoError;
        // On failure, written still counts the bytes sent before it.
        const int revents = waitFor(fd, POLLOUT, timeoutMs == 0 ? -1 : remainingMs(deadline));
        // Bytes left unsent at the time-out are a failure, not a success
        // with a short count: callers check only the status.
        if (revents <= 0 || (revents & (POLLHUP | POLLERR | POLLNVAL))) return Status::IoError;
    }
    return Status::Ok;
}

Status TtyDevice::close() {
    std::lock_guard lock(mutex_);
    // Only one caller can take the descriptor. A second close, such as the destructor's after an
    // explicit one, gets InvalidHandle.
    const int fd = fd_.exchange(-1);
    if (fd < 0) return Status::InvalidHandle;
    return ::close(fd) == 0 ? Status::Ok : Status::IoError;
}

}  // namespace zm::device
