#pragma once
// The progress line zmeter-cli sweep prints on stderr once a second, and
// the way it writes temperatures.
#include <cstddef>
#include <optional>
#include <string>

namespace zm::cli {

// Two decimals; a value that rounds to zero is "0.00", never "-0.00".
std::string celsiusText(double value);

struct SweepProgress {
    enum class Phase { WaitingForPcMode, Approaching, Holding, Measuring };
    std::size_t index = 0;  // of the set point, from 0
    std::size_t count = 0;
    double setPoint = 0.0;
    // The thermostat's temperature as its status gave it; none when the
    // field did not convert or the status is stale.
    std::optional<std::string> temperature;
    Phase phase = Phase::Approaching;
    int holdSecondsLeft = 0;  // Holding: until the measurement starts
    std::string countdown;    // Measuring: the worker's countdown, if any
};

// "Set point 2 of 3 (30.00 °C): T 29.87 °C, holding, 12 s left"
std::string progressLine(const SweepProgress& progress);

}  // namespace zm::cli
