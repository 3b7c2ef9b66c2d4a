#pragma once
// The serial line record and the way it is applied to a device; both USB
// links use it with the same values, except that the thermostat link does
// not set the latency timer.
#include <cstdint>

#include "device/Device.h"

namespace zm::device {

// The defaults are the values both USB links use.
struct LineSettings {
    int baudIndex = 10;  // into 300 ... 921600; outside 0..13 gives 115200
    int dataBitsCode = 1;  // data bits = code + 7
    int stopBitsCode = 0;  // 1: two stop bits, else one
    int parity = 0;
    int flowControl = 0;  // 0 none, 1 RTS/CTS, 2 DTR/DSR, 3 XON/XOFF
    std::uint8_t xonChar = 0x11, xoffChar = 0x13;
    std::uint8_t eventChar = 0, errorChar = 0;
    bool eventCharEnabled = false, errorCharEnabled = false;
    bool rtsOn = true, dtrOn = true;
    bool ctsSeen = false, dsrSeen = false;  // filled from the modem status
    std::uint32_t readTimeoutMs = 300, writeTimeoutMs = 300;
    std::uint32_t eventMask = 0;
    bool setLatencyTimer = true;  // the thermostat link leaves it alone

    std::uint32_t baudRate() const;
};

// Resets and configures the line; true when every checked step succeeded.
bool configureLine(Device& device, const LineSettings& settings);

}  // namespace zm::device
