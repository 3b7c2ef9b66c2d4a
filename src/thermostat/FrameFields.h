#pragma once
// Fixed-position fields of the thermostat's reply frames. Pure functions of
// the frame text: the decoder decides what a frame is, these say what it
// holds. Positions are 1-based, counted from the frame's opening character;
// `offset` is 2 for frames opened by a code ("<06", "<07", "<14") and 0 for
// frames opened by a marker ("$", "@", "#").
#include <cstdint>
#include <string>
#include <string_view>

#include "common/NumberFormat.h"

namespace zm {

// Values that stand in for fields that do not convert.
inline constexpr double kFailedNumber = -999.0;
inline constexpr std::uint16_t kFailedStatusWord = 0xFFFF;
inline constexpr int kFailedCode = 255;
inline constexpr float kFailedRangeLow = -80.0f;
inline constexpr float kFailedRangeHigh = 80.0f;

// A real-number field and its text for display (bytes that are not
// printable ASCII escaped).
struct NumberField {
    double value = kFailedNumber;
    std::string text;
    int decimals = 0;  // digits after the decimal point of the field
};

struct StatusFrame {
    int regulationMode = 0;  // 0 = PID, anything else = program mode
    bool running = false;
    NumberField setPoint, aux1, aux2, temperature;
    std::uint16_t statusWord = kFailedStatusWord;
    bool statusWordRead = false;  // false: the field did not convert
};

struct RangeFrame {
    float low = kFailedRangeLow;
    float high = kFailedRangeHigh;
};

struct AuxFrame {
    int a = kFailedCode;
    int bb = kFailedCode;
    double ccccc = kFailedNumber;
    int ddddd = 0;
    int ee = kFailedCode;
    int fff = kFailedCode;
};

// Numbers are read with "." (the wire's separator); `display` gives the
// decimal separator of the texts kept for display.
StatusFrame decodeStatusFrame(std::string_view frame, int offset, const NumberFormat& display);
RangeFrame decodeRangeFrame(std::string_view frame, int offset);
AuxFrame decodeAuxFrame(std::string_view frame, int offset);
// The value of a "<02" mode reply.
int decodeModeReply(std::string_view frame);
// The two hexadecimal digits after the first "<ERROR-" (0 when they do not
// convert or the marker is missing).
std::uint8_t decodeErrorBits(std::string_view frame);
// The names of the set bits in ascending bit order, without separators.
std::string errorTextFor(std::uint8_t bits);

}  // namespace zm
