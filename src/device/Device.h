#pragma once
// A small D2XX-shaped device interface of our own. Every operation returns a
// status with the D2XX meanings (0 = success), so the link code above reads
// like the instrument's documented protocol, whatever backend is below.
#include <cstdint>
#include <memory>
#include <string>

namespace zm::device {

enum class Status : int {
    Ok = 0,
    InvalidHandle = 1,
    DeviceNotFound = 2,
    DeviceNotOpened = 3,
    IoError = 4,
    InsufficientResources = 5,
    InvalidParameter = 6,
    InvalidBaudRate = 7,
    NotSupported = 17,
    OtherError = 18,
    // Not a D2XX status: the device is there, but this user may not open it
    // (no permission on its USB or tty node).
    AccessDenied = 100,
    // Not a D2XX status: the device is there, but another program holds it
    // (a second zmeter or zmeter-cli).
    DeviceBusy = 101,
};

inline bool ok(Status s) { return s == Status::Ok; }
const char* statusText(Status s);

// Of two failed opens of the same instrument, the one that tells the
// operator more: a device that may not be opened, then one another program
// holds, then one that is there but could not be opened, then any other
// fault, and "not found" last.
Status moreTelling(Status a, Status b);

// The udev rule that gives the logged-in user the instruments' USB devices.
inline constexpr const char* kUdevRuleFile = "60-zmeter.rules";

// Flow control modes, same values as D2XX.
enum FlowControl : std::uint16_t {
    FlowNone = 0x0000,
    FlowRtsCts = 0x0100,
    FlowDtrDsr = 0x0200,
    FlowXonXoff = 0x0400,
};

// Purge masks, same values as D2XX.
enum Purge : std::uint32_t { PurgeRx = 1, PurgeTx = 2 };

// Modem status bits (low byte as D2XX).
enum ModemStatusBits : std::uint32_t { ModemCts = 0x10, ModemDsr = 0x20 };

// D2XX data characteristics codes.
enum WordLength : std::uint8_t { Bits7 = 7, Bits8 = 8 };
enum StopBits : std::uint8_t { StopBits1 = 0, StopBits2 = 2 };
enum Parity : std::uint8_t { ParityNone = 0, ParityOdd = 1, ParityEven = 2, ParityMark = 3, ParitySpace = 4 };

// An open device. Every backend here lets one thread read while another
// writes or configures (the thermostat link's reader and writer); beyond
// that the owner serialises calls, and closes only after its threads end.
class Device {
public:
    virtual ~Device() = default;

    virtual Status reset() = 0;
    virtual Status setBaudRate(std::uint32_t baud) = 0;
    virtual Status setDataCharacteristics(std::uint8_t wordLength, std::uint8_t stopBits, std::uint8_t parity) = 0;
    virtual Status setFlowControl(std::uint16_t mode, std::uint8_t xon, std::uint8_t xoff) = 0;
    virtual Status setChars(std::uint8_t eventChar, bool eventEnabled, std::uint8_t errorChar, bool errorEnabled) = 0;
    // Event notification without an event object: only the mask is kept.
    virtual Status setEventNotification(std::uint32_t mask) = 0;
    virtual Status setDtr(bool on) = 0;
    virtual Status setRts(bool on) = 0;
    // A read time-out of 0 returns at once with what is waiting (never blocks
    // for good); a write time-out of 0 means no limit.
    virtual Status setTimeouts(std::uint32_t readMs, std::uint32_t writeMs) = 0;
    virtual Status setLatencyTimer(std::uint8_t ms) = 0;
    virtual Status purge(std::uint32_t mask) = 0;
    virtual Status getModemStatus(std::uint32_t& status) = 0;
    // FT_GetStatus: bytes waiting in the receive queue, in the transmit queue,
    // and the event status.
    virtual Status getStatus(std::uint32_t& rxBytes, std::uint32_t& txBytes, std::uint32_t& events) = 0;
    // Reads up to `count` bytes; returns when `count` bytes arrived or the
    // read time-out expired (then `got` may be smaller, status still Ok).
    virtual Status read(void* buffer, std::uint32_t count, std::uint32_t& got) = 0;
    virtual Status write(const void* buffer, std::uint32_t count, std::uint32_t& written) = 0;
    virtual Status close() = 0;

    // Convenience: receive-queue count only.
    Status getQueueStatus(std::uint32_t& rxBytes) {
        std::uint32_t tx = 0, ev = 0;
        return getStatus(rxBytes, tx, ev);
    }
};

// One way of reaching devices (libftdi1, tty, simulated), libsigrok style: a
// backend is a small table of operations, here just "open by description".
class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;
    // FT_OpenEx with the open-by-description flag. On success `device` holds
    // the open device.
    virtual Status openByDescription(const std::string& description, std::unique_ptr<Device>& device) = 0;
};

}  // namespace zm::device
