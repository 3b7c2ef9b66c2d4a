#pragma once
// A Device over libftdi1. libftdi has no receive-queue count and no read
// time-out of the D2XX kind, so a reader thread per device keeps pulling
// bytes into a buffer: the queue count is the buffer's size and a read
// waits on it until enough bytes came or the read time-out passed.
//
// The libftdi context is not thread-safe: every call on it holds
// contextMutex_. The reader appends to the buffer while still holding it,
// so a purge (which holds it too) never lets bytes read before it slip in.
// Lock order: contextMutex_, then bufferMutex_.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "device/Device.h"

struct ftdi_context;

namespace zm::device {

class FtdiDevice final : public Device {
public:
    // Takes an open context (freed on close) and starts the reader.
    explicit FtdiDevice(ftdi_context* context);
    ~FtdiDevice() override;

    Status reset() override;
    Status setBaudRate(std::uint32_t baud) override;
    Status setDataCharacteristics(std::uint8_t wordLength, std::uint8_t stopBits, std::uint8_t parity) override;
    Status setFlowControl(std::uint16_t mode, std::uint8_t xon, std::uint8_t xoff) override;
    Status setChars(std::uint8_t eventChar, bool eventEnabled, std::uint8_t errorChar, bool errorEnabled) override;
    Status setEventNotification(std::uint32_t mask) override;
    Status setDtr(bool on) override;
    Status setRts(bool on) override;
    Status setTimeouts(std::uint32_t readMs, std::uint32_t writeMs) override;
    Status setLatencyTimer(std::uint8_t ms) override;
    Status purge(std::uint32_t mask) override;
    Status getModemStatus(std::uint32_t& status) override;
    Status getStatus(std::uint32_t& rxBytes, std::uint32_t& txBytes, std::uint32_t& events) override;
    Status read(void* buffer, std::uint32_t count, std::uint32_t& got) override;
    Status write(const void* buffer, std::uint32_t count, std::uint32_t& written) override;
    Status close() override;

private:
    void readerLoop();
    // Runs `call` on the context under its lock; a negative libftdi result
    // becomes `failure`.
    template <typename Call>
    Status onContext(Call call, Status failure = Status::IoError);

    std::mutex contextMutex_;
    ftdi_context* context_;  // null once closed

    std::mutex bufferMutex_;
    std::condition_variable arrived_;
    std::string received_;
    bool readerFailed_ = false;  // the device went away
    bool closed_ = false;

    std::atomic<std::uint32_t> readTimeoutMs_{0};
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

}  // namespace zm::device
