/*
 * Builds each command as a short prefix followed by its argument, written in decimal or in
 * hexadecimal.
 */
#include "engine/ZMeterCommands.h"

#include <cstdio>

namespace zm {
namespace {
constexpr int kShortestTimeStepMs = 20;
}

std::string formatIndicatorCommand(std::uint32_t mask) {
    char buf[16];
    // Masks with more than five hex digits print in full; 16 bytes hold any 32-bit value.
    std::snprintf(buf, sizeof buf, "%05X", static_cast<unsigned>(mask));
    return std::string("l1 ") + buf;
}

std::string formatPolarityCommand(int polarity) { return "di " + std::to_string(polarity); }

std::string formatCurrentCommand(int currentMa) { return "sc " + std::to_string(currentMa); }

// 100 ms gives (100 - 20) / 20 = 4; 50 ms truncates to 1.
int timeStepCode(int timeStepMs) { return (timeStepMs - kShortestTimeStepMs) / kShortestTimeStepMs; }

std::string formatTimeStepCommand(int timeStepMs) { return "sf " + std::to_string(timeStepCode(timeStepMs)); }

std::string formatAuxOutputCommand(bool on) { return on ? "ht 1" : "ht 0"; }

}  // namespace zm
