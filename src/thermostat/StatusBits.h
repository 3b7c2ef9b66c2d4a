#pragma once
// The thermostat's status and error bits, each once, with the texts the
// program shows for them. The fault flag, the bits that end a set-point run,
// the properties window's fault texts and the command-line tools' fault
// names are all read from these tables, so every place says the same.
#include <array>
#include <cstdint>
#include <string>

namespace zm {

// One bit of the status word of a status frame.
struct StatusBit {
    std::uint16_t mask;
    // The text the properties window shows for it; null when it has none.
    const char* text;
    // The name the command-line tools give it ("fault" for the bit that has
    // no text of its own); null for bits that are no fault.
    const char* name;
    bool countsAsFault;  // part of the fault flag
    bool endsRun;        // a set-point run stops and switches the thermostat off
};

// Control by the PC is enabled; clear means local mode ("F2" on the panel).
inline constexpr std::uint16_t kStatusPcControl = 0x40;
// The device reports its set point reached.
inline constexpr std::uint16_t kStatusSetPointReached = 0x100;

inline constexpr std::array<StatusBit, 8> kStatusBits{{
    {0x01, "heatsink temperature is more allowable", "heatsink temperature is more allowable", true, true},
    {0x02, "temperature out of limits", "temperature out of limits", true, true},
    // An attempt to run at an impermissible temperature is no fault of the
    // device, but a run that goes on would only try again.
    {0x04, "Trying to run on an impermissible temperature", "Trying to run on an impermissible temperature", false,
     true},
    {0x08, nullptr, "fault", true, true},
    {0x10, "error ADC", "error ADC", true, true},
    {0x20, "Error DC/DC", "Error DC/DC", true, true},
    {kStatusPcControl, nullptr, nullptr, false, false},
    {kStatusSetPointReached, nullptr, nullptr, false, false},
}};

// The properties window's fault texts are built in this order; the set
// point reached bit empties what the bits before it gave.
struct FaultTextStep {
    std::uint16_t mask;
    bool clears;
};
inline constexpr std::array<FaultTextStep, 6> kFaultTextOrder{{
    {0x01, false},
    {0x02, false},
    {kStatusSetPointReached, true},
    {0x20, false},
    {0x10, false},
    {0x04, false},
}};

namespace status_bits_detail {
template <typename Pick>
constexpr std::uint16_t maskOf(Pick pick) {
    std::uint16_t mask = 0;
    for (const StatusBit& b : kStatusBits)
        if (pick(b)) mask = static_cast<std::uint16_t>(mask | b.mask);
    return mask;
}
constexpr std::uint16_t faultTextMask() {
    std::uint16_t mask = 0;
    for (const FaultTextStep& s : kFaultTextOrder) mask = static_cast<std::uint16_t>(mask | s.mask);
    return mask;
}
}  // namespace status_bits_detail

// The fault flag: any of these bits set.
inline constexpr std::uint16_t kStatusFaultMask =
    status_bits_detail::maskOf([](const StatusBit& b) { return b.countsAsFault; });
// The bits that end a set-point run.
inline constexpr std::uint16_t kRunFaultBits = status_bits_detail::maskOf([](const StatusBit& b) { return b.endsRun; });
// The bits the properties window's fault texts look at.
inline constexpr std::uint16_t kFaultTextBits = status_bits_detail::faultTextMask();

// The properties window's fault texts of `statusWord`, each ending in a line
// feed and a carriage return, in the order of kFaultTextOrder.
std::string faultTexts(std::uint16_t statusWord);

// The names of the run-ending bits of `statusWord`, joined by "; " in bit
// order; "none" without one.
std::string faultNames(std::uint16_t statusWord);

// "fault 0x0048: fault; error ADC"
std::string faultDescription(std::uint16_t statusWord);

// The error bits of an error frame ("<ERROR-" and two hexadecimal digits).
inline constexpr std::array<const char*, 8> kErrorBitNames{
    "Input buffer overflow",  "Timeout cmd", "access denied",           "unknown command",
    "input parameters error", "local mode",  "Receive buffer overflow", "Transmit buffer overflow",
};
// The device refused a command because it is controlled from its panel.
inline constexpr std::uint8_t kErrorLocalMode = 0x20;

// The names of the set error bits, one after another, from the lowest bit.
std::string errorNames(std::uint8_t bits);

}  // namespace zm
