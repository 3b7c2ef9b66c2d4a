#pragma once
// The corrected results of one polarity of a channel, and the resistance
// referred to the reference temperature. A value that cannot be formed
// (zero ohmic voltage, Z not above 0, a term that has no meaning, a search
// that does not converge) is nothing rather than a number.
#include <optional>

#include "corrections/Coefficients.h"
#include "corrections/CorrectionState.h"

namespace zm {

// Z in 1/1000 K from the amplitude and ohmic voltage (both mV) of a polarity.
std::optional<double> correctedZ(const CorrectionState& state, const TermCoefficients& c, double ambientC,
                                 double amplitude, double ohmicVoltage);

// Single-stage maximum temperature difference (K) for Z in 1/1000 K.
std::optional<double> deltaTmaxSingleStage(double z1000, double referenceC);

// Two-stage maximum temperature difference (K): a search in steps of
// 0.0001 for the maximum of the two-stage expression, given the pellets of
// the hot and the cold stage. Gives up (nothing) after `maxSteps`.
inline constexpr int kTwoStageSearchSteps = 1'000'000;
std::optional<double> deltaTmaxTwoStage(double z1000, double referenceC, int hotPellets, int coldPellets,
                                        int maxSteps = kTwoStageSearchSteps);

// ΔTmax for the cooler mode; -1 in two-stage mode without a usable record.
std::optional<double> deltaTmax(const CorrectionInputs& in, double z1000);

// R / ((T_amb - T_ref) * 0.005 + 1).
std::optional<double> referenceResistance(double resistance, double ambientC, double referenceC);

}  // namespace zm
