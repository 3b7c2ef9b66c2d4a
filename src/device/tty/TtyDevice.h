#pragma once
// A Device over a Linux tty (ttyUSBn under ftdi_sio, any serial port, or a
// pseudo-terminal). Raw mode, non-blocking descriptor; waits use poll() so
// the read and write time-outs hold. Settings changes are serialised; a read
// on one thread and a write on another may run at the same time.
//
// The FTDI-only items (latency timer, event and error characters, event
// notification) have no tty counterpart: they are accepted and ignored.
// DTR/DSR flow control does not exist on Linux ttys and is refused.
#include <termios.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "device/Device.h"

namespace zm::device {

class TtyDevice final : public Device {
public:
    // Opens `path` exclusively. DeviceNotFound when there is no such port,
    // AccessDenied when this user may not open it, DeviceNotOpened when it
    // is busy, not a tty or cannot be set up.
    static Status open(const std::string& path, std::unique_ptr<Device>& device);
    ~TtyDevice() override;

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
    explicit TtyDevice(int fd) : fd_(fd) {}

    // Changes the termios settings with `change` and applies them; called
    // with mutex_ held.
    template <typename Change>
    Status changeLine(Change change);
    Status applyLine(const termios& tio);
    Status setModemLine(int bit, bool on);
    bool hungUp() const;

    std::mutex mutex_;  // settings changes and close
    std::atomic<int> fd_;
    std::uint32_t customBaud_ = 0;  // non-zero when the rate has no Bnnn constant
    std::atomic<std::uint32_t> readTimeoutMs_{0};
    std::atomic<std::uint32_t> writeTimeoutMs_{0};
};

}  // namespace zm::device
