/*
 * Builds the sweep's progress line: the set point's number out of the count, the set point, and
 * the thermostat's temperature as given (or "unknown"), followed by the text for the current
 * phase.
 */
#include "cli/SweepProgress.h"

#include <cmath>

#include "common/NumberFormat.h"

namespace zm::cli {

std::string celsiusText(double value) {
    // Below half a hundredth the sign would be all that is left.
    if (std::fabs(value) < 0.005) value = 0.0;
    return formatFixed(value, 15, 2, NumberFormat::invariant());
}

std::string progressLine(const SweepProgress& p) {
    // index counts from 0, so it is shown plus one.
    std::string text = "Set point " + std::to_string(p.index + 1) + " of " + std::to_string(p.count) + " (" +
                       celsiusText(p.setPoint) + " \xC2\xB0" "C): T " +
                       (p.temperature ? *p.temperature + " \xC2\xB0" "C" : std::string("unknown")) + ", ";
    switch (p.phase) {
        case SweepProgress::Phase::WaitingForPcMode: return text + "waiting for PC mode";
        case SweepProgress::Phase::Approaching: return text + "approaching";
        case SweepProgress::Phase::Holding: return text + "holding, " + std::to_string(p.holdSecondsLeft) + " s left";
        case SweepProgress::Phase::Measuring:
            return text + "measuring" + (p.countdown.empty() ? "" : " (" + p.countdown + ")");
    }
    // Reached only for a phase value outside the four enumerators; the line then ends after the
    // temperature.
    return text;
}

}  // namespace zm::cli
