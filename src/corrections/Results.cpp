/*
 * Forms the corrected Z of one polarity, the ΔTmax that follows from a Z, and the resistance
 * referred to the reference temperature. Each result passes through finite, so a zero divisor or
 * the root of a negative number yields nullopt rather than inf or NaN. correctedZ applies either
 * the operator's K (manual choice) or the computed terms K1, K2, K3. deltaTmax picks the
 * single-stage closed form or the two-stage step search by cooler mode.
 */
#include "corrections/Results.h"

#include <cmath>

namespace zm {
namespace {

constexpr double kResistanceTemperatureCoefficient = 0.005;  // 1/K
constexpr double kSearchStep = 0.0001;
constexpr double kNoTwoStageValue = -1.0;

std::optional<double> finite(double v) { return std::isfinite(v) ? std::optional<double>(v) : std::nullopt; }

}  // namespace

std::optional<double> correctedZ(const CorrectionState& state, const TermCoefficients& c, double ambientC,
                                 double amplitude, double ohmicVoltage) {
    const double t = ambientC + 273.15;
    if (ohmicVoltage == 0 || !(t > 0)) return std::nullopt;
    // Example: ambient 25 °C (t = 298.15 K), amplitude 30 mV and ohmic voltage 40 mV give raw =
    // 0.0025155, which is 2.5155 in 1/1000 K.
    const double raw = amplitude / (t * ohmicVoltage);
    if (state.choice == CorrectionChoice::Manual) {
        // An operand other than addition and multiplication has no meaning.
        if (state.operand == ManualOperand::Multiplication) return finite(1000 * (c.k * amplitude / (t * ohmicVoltage)));
        // K is in 1/1000 K, so this is 1000 × raw + K: 2.5155 + 0.1 = 2.6155.
        if (state.operand == ManualOperand::Addition) return finite(1000 * (raw + c.k / 1000));
        return std::nullopt;
    }
    if (!c.usable()) return std::nullopt;
    const double k1 = *c.k1, k2 = *c.k2, k3 = *c.k3;
    if (1 + k2 == 0) return std::nullopt;
    return finite(1000 * (amplitude * (1 + k1) * (1 + k3) / (t * (1 + k2) * ohmicVoltage)));
}

std::optional<double> deltaTmaxSingleStage(double z1000, double referenceC) {
    const double z = z1000 / 1000;
    const double th = referenceC + 273.15;
    if (!(z > 0) || !(th > 0)) return std::nullopt;
    // Example: Z = 3 (z = 0.003) and reference 27 °C (300.15 K) give √2.8009 = 1.6736, then
    // (1.6736 − 1) / 0.003 = 224.5, so ΔTmax ≈ 75.6 K.
    return finite(th - (std::sqrt(2 * z * th + 1) - 1) / z);
}

std::optional<double> deltaTmaxTwoStage(double z1000, double referenceC, int hotPellets, int coldPellets,
                                        int maxSteps) {
    const double z = z1000 / 1000;
    const double th = referenceC + 273.15;
    if (!(z > 0) || !(th > 0) || coldPellets <= 0) return std::nullopt;
    // Integer division: 127 hot and 71 cold pellets give n = 1; 50 and 71 give n = 0.
    const int n = hotPellets / coldPellets;
    // With fewer hot-stage than cold-stage pellets the expression has no
    // maximum (n = 0 makes it grow without bound near x = 0).
    if (n < 1) return std::nullopt;

    const auto m = [&](double x) {
        const double x2 = x * x;
        const double tail = x2 / (2 * z * (1 + x));
        return th - tail -
               (x2 * (n + 1) / (2 * z) + n * (referenceC + 273) + tail) / ((1 + x) * ((n - 1) * x + n + 1) - 1);
    };
    // x climbs by 0.0001; the value just before the first step that fails to rise is the maximum
    // on that grid.
    double best = kNoTwoStageValue;
    double x = 0;
    for (int step = 0; step < maxSteps; ++step) {
        x += kSearchStep;
        const double value = m(x);
        if (!(value > best)) {
            // Stopped at the first step: the expression never rose.
            return step == 0 ? std::nullopt : std::optional<double>(best);
        }
        best = value;
    }
    return std::nullopt;
}

std::optional<double> deltaTmax(const CorrectionInputs& in, double z1000) {
    if (in.mode != CoolerMode::TwoStage) return deltaTmaxSingleStage(z1000, in.referenceC);
    if (!in.geometryValid) return kNoTwoStageValue;
    return deltaTmaxTwoStage(z1000, in.referenceC, in.record.hotPellets, in.record.pellets);
}

std::optional<double> referenceResistance(double resistance, double ambientC, double referenceC) {
    // Example: 2.0 Ω measured at 30 °C with reference 20 °C gives divisor 1.05 and 1.905 Ω.
    const double divisor = (ambientC - referenceC) * kResistanceTemperatureCoefficient + 1;
    if (!(divisor > 0)) return std::nullopt;
    return finite(resistance / divisor);
}

}  // namespace zm
