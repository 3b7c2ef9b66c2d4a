#include "device/ftdi/FtdiDevice.h"

#include <ftdi.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "device/LineState.h"

namespace zm::device {

namespace {

// Small enough that one read call ends after one USB transfer, so writers
// wait at most a transfer for the context.
constexpr int kReadChunk = 256;
// Pause after an empty read, so a writer gets the context between reads.
constexpr auto kIdlePause = std::chrono::milliseconds(1);

ftdi_parity_type parityOf(std::uint8_t parity) {
    switch (parity) {
        case ParityOdd: return ODD;
        case ParityEven: return EVEN;
        case ParityMark: return MARK;
        case ParitySpace: return SPACE;
        default: return NONE;
    }
}

}  // namespace

FtdiDevice::FtdiDevice(ftdi_context* context) : context_(context) {
    reader_ = std::thread([this] { readerLoop(); });
}

FtdiDevice::~FtdiDevice() { close(); }

void FtdiDevice::readerLoop() {
    unsigned char chunk[kReadChunk];
    while (!stop_) {
        int n = 0;
        {
            std::lock_guard context(contextMutex_);
            if (!context_) return;
            n = ftdi_read_data(context_, chunk, kReadChunk);
            if (n != 0) {
                std::lock_guard buffer(bufferMutex_);
                if (n > 0)
                    received_.append(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(n));
                else
                    readerFailed_ = true;
            }
        }
        if (n != 0) arrived_.notify_all();
        if (n < 0) return;
        if (n == 0) std::this_thread::sleep_for(kIdlePause);
    }
}

template <typename Call>
Status FtdiDevice::onContext(Call call, Status failure) {
    std::lock_guard lock(contextMutex_);
    if (!context_) return Status::InvalidHandle;
    return call(context_) < 0 ? failure : Status::Ok;
}

Status FtdiDevice::reset() {
    std::lock_guard lock(contextMutex_);
    if (!context_) return Status::InvalidHandle;
    if (ftdi_usb_reset(context_) < 0) return Status::IoError;
    std::lock_guard buffer(bufferMutex_);
    received_.clear();
    return Status::Ok;
}

Status FtdiDevice::setBaudRate(std::uint32_t baud) {
    if (const Status s = checkBaudRate(baud); !ok(s)) return s;
    return onContext([&](ftdi_context* c) { return ftdi_set_baudrate(c, static_cast<int>(baud)); },
                     Status::InvalidBaudRate);
}

Status FtdiDevice::setDataCharacteristics(std::uint8_t wordLength, std::uint8_t stopBits, std::uint8_t parity) {
    if (const Status s = checkDataCharacteristics(wordLength, stopBits, parity); !ok(s)) return s;
    return onContext([&](ftdi_context* c) {
        return ftdi_set_line_property(c, wordLength == Bits7 ? BITS_7 : BITS_8,
                                      stopBits == StopBits2 ? STOP_BIT_2 : STOP_BIT_1, parityOf(parity));
    });
}

Status FtdiDevice::setFlowControl(std::uint16_t mode, std::uint8_t xon, std::uint8_t xoff) {
    if (const Status s = checkFlowControl(mode); !ok(s)) return s;
    return onContext([&](ftdi_context* c) {
        if (mode == FlowXonXoff) return ftdi_setflowctrl_xonxoff(c, xon, xoff);
        // The SIO_*_HS values equal the D2XX mode values.
        return ftdi_setflowctrl(c, mode);
    });
}

Status FtdiDevice::setChars(std::uint8_t eventChar, bool eventEnabled, std::uint8_t errorChar, bool errorEnabled) {
    return onContext([&](ftdi_context* c) {
        const int r = ftdi_set_event_char(c, eventChar, eventEnabled ? 1 : 0);
        return r < 0 ? r : ftdi_set_error_char(c, errorChar, errorEnabled ? 1 : 0);
    });
}

// libftdi has no event notification; the program passes no event object.
Status FtdiDevice::setEventNotification(std::uint32_t) {
    return onContext([](ftdi_context*) { return 0; });
}

Status FtdiDevice::setDtr(bool on) {
    return onContext([&](ftdi_context* c) { return ftdi_setdtr(c, on ? 1 : 0); });
}

Status FtdiDevice::setRts(bool on) {
    return onContext([&](ftdi_context* c) { return ftdi_setrts(c, on ? 1 : 0); });
}

Status FtdiDevice::setTimeouts(std::uint32_t readMs, std::uint32_t writeMs) {
    readTimeoutMs_ = readMs;
    // libusb reads 0 as "no limit", as the write time-out is meant.
    return onContext([&](ftdi_context* c) {
        c->usb_write_timeout = static_cast<int>(std::min<std::uint32_t>(writeMs, INT32_MAX));
        return 0;
    });
}

Status FtdiDevice::setLatencyTimer(std::uint8_t ms) {
    if (const Status s = checkLatency(ms); !ok(s)) return s;
    return onContext([&](ftdi_context* c) { return ftdi_set_latency_timer(c, ms); });
}

Status FtdiDevice::purge(std::uint32_t mask) {
    std::lock_guard lock(contextMutex_);
    if (!context_) return Status::InvalidHandle;
    const bool rx = mask & PurgeRx;
    const bool tx = mask & PurgeTx;
    if (!rx && !tx) return Status::Ok;
    const int r = rx && tx ? ftdi_tcioflush(context_) : rx ? ftdi_tciflush(context_) : ftdi_tcoflush(context_);
    if (rx) {
        std::lock_guard buffer(bufferMutex_);
        received_.clear();
    }
    return r < 0 ? Status::IoError : Status::Ok;
}

Status FtdiDevice::getModemStatus(std::uint32_t& status) {
    status = 0;
    unsigned short value = 0;
    const Status s = onContext([&](ftdi_context* c) { return ftdi_poll_modem_status(c, &value); });
    if (ok(s)) status = value;  // modem status in the low byte, line status above, as D2XX
    return s;
}

Status FtdiDevice::getStatus(std::uint32_t& rxBytes, std::uint32_t& txBytes, std::uint32_t& events) {
    rxBytes = txBytes = events = 0;
    std::lock_guard lock(bufferMutex_);
    if (closed_) return Status::InvalidHandle;
    if (received_.empty() && readerFailed_) return Status::IoError;
    rxBytes = static_cast<std::uint32_t>(received_.size());
    return Status::Ok;
}

Status FtdiDevice::read(void* buffer, std::uint32_t count, std::uint32_t& got) {
    got = 0;
    std::unique_lock lock(bufferMutex_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(readTimeoutMs_.load());
    arrived_.wait_until(lock, deadline, [&] { return received_.size() >= count || readerFailed_ || closed_; });
    if (closed_) return Status::InvalidHandle;
    if (received_.empty() && readerFailed_) return Status::IoError;
    got = static_cast<std::uint32_t>(std::min<std::size_t>(count, received_.size()));
    std::memcpy(buffer, received_.data(), got);
    received_.erase(0, got);
    return Status::Ok;
}

Status FtdiDevice::write(const void* buffer, std::uint32_t count, std::uint32_t& written) {
    written = 0;
    std::lock_guard lock(contextMutex_);
    if (!context_) return Status::InvalidHandle;
    const int n = ftdi_write_data(context_, static_cast<const unsigned char*>(buffer), static_cast<int>(count));
    if (n < 0) return Status::IoError;
    written = static_cast<std::uint32_t>(n);
    // A short write means the write time-out passed: that is a failure.
    return written == count ? Status::Ok : Status::IoError;
}

Status FtdiDevice::close() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    std::lock_guard lock(contextMutex_);
    if (!context_) return Status::InvalidHandle;
    const int r = ftdi_usb_close(context_);
    ftdi_free(context_);
    context_ = nullptr;
    {
        std::lock_guard buffer(bufferMutex_);
        closed_ = true;
    }
    arrived_.notify_all();
    return r < 0 ? Status::IoError : Status::Ok;
}

}  // namespace zm::device
