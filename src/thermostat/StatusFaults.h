#pragma once
// The faults a status word reports, as the command-line tools name them.
#include <cstdint>
#include <string>

namespace zm {

// The status bits that end a set-point run: every fault bit, the attempt to
// run at an impermissible temperature (0x04) included.
inline constexpr std::uint16_t kRunFaultBits = 0x3F;

// The names of the fault bits of `statusWord`, joined by "; " in bit order
// ("fault" for 0x08, which has no text of its own); "none" without one.
std::string faultNames(std::uint16_t statusWord);

// "fault 0x0048: fault; error ADC"
std::string faultDescription(std::uint16_t statusWord);

}  // namespace zm
