#pragma once
// The line settings a device was last given, kept by backends that can show
// them (the simulated one) and checked against the same limits by every
// backend, so a bad setting fails the same way whatever is below.
#include <cstdint>

#include "device/Device.h"

namespace zm::device {

struct LineState {
    std::uint32_t baudRate = 9600;
    std::uint8_t wordLength = Bits8;
    std::uint8_t stopBits = StopBits1;
    std::uint8_t parity = ParityNone;
    std::uint16_t flowControl = FlowNone;
    std::uint8_t xon = 0x11;
    std::uint8_t xoff = 0x13;
    std::uint8_t eventChar = 0;
    bool eventCharEnabled = false;
    std::uint8_t errorChar = 0;
    bool errorCharEnabled = false;
    std::uint32_t eventMask = 0;
    bool dtr = false;
    bool rts = false;
    std::uint32_t readTimeoutMs = 0;
    std::uint32_t writeTimeoutMs = 0;
    std::uint8_t latencyMs = 16;
};

// The highest rate an FTDI high-speed chip reaches; anything above is refused.
inline constexpr std::uint32_t kMaxBaudRate = 12'000'000;

inline Status checkBaudRate(std::uint32_t baud) {
    return baud == 0 || baud > kMaxBaudRate ? Status::InvalidBaudRate : Status::Ok;
}

inline Status checkDataCharacteristics(std::uint8_t wordLength, std::uint8_t stopBits, std::uint8_t parity) {
    const bool wordOk = wordLength == Bits7 || wordLength == Bits8;
    const bool stopOk = stopBits == StopBits1 || stopBits == StopBits2;
    const bool parityOk = parity <= ParitySpace;
    return wordOk && stopOk && parityOk ? Status::Ok : Status::InvalidParameter;
}

inline Status checkFlowControl(std::uint16_t mode) {
    const bool known = mode == FlowNone || mode == FlowRtsCts || mode == FlowDtrDsr || mode == FlowXonXoff;
    return known ? Status::Ok : Status::InvalidParameter;
}

inline Status checkLatency(std::uint8_t ms) { return ms == 0 ? Status::InvalidParameter : Status::Ok; }

}  // namespace zm::device
