#pragma once
// Texts of the Z-meter commands that carry an argument, so the worker, the
// limits code and the tools write them the same way.
#include <cstdint>
#include <string>

namespace zm {

// "l1 " + the mask as at least five upper-case hex digits ("l1 00009").
std::string formatIndicatorCommand(std::uint32_t mask);
// "di 0" / "di 1".
std::string formatPolarityCommand(int polarity);
// "sc " + current in mA, decimal without leading zeros.
std::string formatCurrentCommand(int currentMa);
// Sampling period code: (time step - 20) / 20, integer division.
int timeStepCode(int timeStepMs);
// "sf " + timeStepCode(timeStepMs).
std::string formatTimeStepCommand(int timeStepMs);
// "ht 0" / "ht 1".
std::string formatAuxOutputCommand(bool on);

}  // namespace zm
