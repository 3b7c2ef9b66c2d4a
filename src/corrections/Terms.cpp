/*
 * Computes the three correction terms from a cooler record: K1, the heat passing between the
 * pellets through air and by radiation; K2, the Joule heating of a single-stage module; K3, the
 * share of the leading wires in the measured resistance. Record sizes are in millimetres and are
 * turned into metres by kMm. leadingWires builds on wireResistance, while jouleHeating subtracts
 * its own lead resistance from the measured one and takes the convective coefficient from
 * air::naturalConvection. Nothing is shared between calls, so they may come in any order.
 */
#include "corrections/Terms.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "corrections/AirProperties.h"

namespace zm::terms {
namespace {

constexpr double kAirConductivity = 0.026;     // W/(m x K)
constexpr double kPelletConductivity = 1.5;    // W/(m x K)
constexpr double kEmissivity = 0.8;
constexpr double kSigmaInterPellets = 5.6e-8;  // radiation constant of the inter-pellets input
constexpr double kSigmaJoule = 5.67e-8;        // radiation constant of the Joule heating
constexpr double kTwoStageConstant = 4e-6;
constexpr double kPelletSeebeck = 2e-4;        // V/K
constexpr double kMm = 1e-3;                   // mm -> m

std::optional<double> finite(double v) { return std::isfinite(v) ? std::optional<double>(v) : std::nullopt; }

}  // namespace

std::optional<double> interPelletsSingleStage(const CoolerRecord& r, double ambientC) {
    const double t = ambientC + 273;
    const double a = r.coldA * kMm, b = r.coldB * kMm;
    const double e = r.pelletA * kMm, f = r.pelletB * kMm, d = r.pelletHeight * kMm;
    // fill is the share of the cold side the pellets cover: 127 pellets of 1.4 × 1.4 mm on 40 × 40
    // mm give 0.1556, and the air part is then (1/0.1556 − 1) × 0.026/1.5 ≈ 0.094.
    const double fill = r.pellets * (e * f) / (a * b);
    if (!(a * b > 0) || !(fill > 0)) return std::nullopt;
    const double air = (1 / fill - 1) * (kAirConductivity / kPelletConductivity);
    const double radiation = t * t * t * (kEmissivity * kSigmaInterPellets * 4) * d * (1 / fill - 1) / kPelletConductivity;
    return finite(air + radiation);
}

std::optional<double> interPelletsTwoStage(const CoolerRecord& r, double ambientC) {
    const double t = ambientC + 273;
    const double s = (r.pelletA * kMm) * (r.pelletB * kMm);
    const double hotSide = (r.hotA * kMm) * (r.hotB * kMm);
    const double d = r.pelletHeight * kMm, h = r.ceramics * kMm;
    const int coldPellets = r.pellets, hotPellets = r.hotPellets;
    if (!(s > 0) || !(hotSide > 0) || !(d > 0) || hotPellets <= 0 || coldPellets <= 0) return std::nullopt;
    const double fillHot = hotPellets * s / hotSide;
    // fill2 spreads the hot-stage pellets over the hot side enlarged by the factor 1 + 2h, with h
    // the ceramics thickness in metres; an h of 0 leaves it equal to fillHot.
    const double fill2 = hotPellets * s / (hotSide + hotSide * 2 * h);
    if (!(fill2 > 0)) return std::nullopt;
    const double t3 = t * t * t;
    double k1 = (1 / fillHot - 1) * (kAirConductivity / kPelletConductivity);
    k1 += kTwoStageConstant * d / (kPelletConductivity * fill2);
    k1 += t3 * (kEmissivity * kSigmaInterPellets) * hotSide * (1 - fillHot) / (coldPellets * (s / d));
    k1 += t3 * (kEmissivity * kSigmaInterPellets) * d / (kPelletConductivity * fill2);
    return finite(k1);
}

std::optional<double> jouleHeating(const CoolerRecord& r, const CorrectionInputs& in, double resistance) {
    const double current = in.currentMa / 1000;
    const double wireRadius = r.wireDiameter * kMm / 2;
    const double wireArea = std::numbers::pi * wireRadius * wireRadius;
    const double wireLength = r.wireLength * kMm;
    if (!(wireArea > 0) || !(wireLength > 0)) return std::nullopt;
    const double wires = (r.wireResistivity * kMm) * 2 * wireLength / wireArea;
    const double wireConductivity = r.wireConductivity * 1000;
    // The module's own resistance is the measured one less both leads; at or below 0 the term has
    // no meaning.
    const double module = resistance - wires;
    if (!(module > 0)) return std::nullopt;

    const double twoH = 2 * r.ceramics * kMm;
    const double coldA = r.coldA * kMm, coldB = r.coldB * kMm;
    const double hotA = r.hotA * kMm, hotB = r.hotB * kMm;
    // Side faces of the ceramic plate, (a + b) × 2h being the perimeter times h, plus the face a ×
    // b.
    const double coldSurface = (coldA + coldB) * twoH + coldA * coldB;
    const double hotSurface = (hotA + hotB) * twoH + hotA * hotB;

    const double pelletConductance = kPelletConductivity * ((r.pelletA * kMm) * (r.pelletB * kMm)) / (r.pelletHeight * kMm);
    if (!(pelletConductance > 0) || !std::isfinite(pelletConductance) || r.pellets <= 0) return std::nullopt;

    const double tK = in.ambientC + 273;
    // Linearised radiation coefficient 4εσT³; at 298 K it is about 4.8 W/(m² K).
    const double radiation = tK * tK * tK * (kEmissivity * 4 * kSigmaJoule);
    // The longer cold side is the length the convection is worked out for.
    const double length = coldA >= coldB ? coldA : coldB;
    const auto convection = air::naturalConvection(tK, length);
    if (!convection) return std::nullopt;

    const double gCold = (radiation + *convection) * coldSurface;
    double gHot = 0;
    if (in.mode == CoolerMode::SingleStageHeatSink) {
        const HeatSink& hs = in.heatSink;
        if (hs.ks == 0 || hs.sa == 0 || hs.sb == 0 || hs.sl == 0) return 0.0;
        gHot = (1e3 * hs.ks) * ((1e-3 * (1e-3 * hs.sa * hs.sb) / hs.sl) * 1e-3);
    } else {
        // Without a heat sink the hot side loses heat by conduction along both leads and by
        // radiation and convection from its own surface.
        gHot = 2 * wireConductivity * (wireArea / wireLength) + (radiation + *convection) * hotSurface;
    }
    const double gSum = gCold + gHot;
    const double tAbs = in.ambientC + 273.15;
    if (!(gSum > 0) || !(tAbs > 0) || !(tK > 0)) return std::nullopt;

    const double i2 = current * current;
    const double n = r.pellets;
    // t1 is I² × R_module over the total conductance and the absolute ambient temperature; it
    // enters K2 both alone and as the factor (1 + t1) on x2.
    const double t1 = i2 * module / (gSum * tAbs);
    const double x2 = -(gCold * gHot) / (pelletConductance * n * gSum) +
                      n * (kPelletSeebeck * current) * (kPelletSeebeck * current) / (pelletConductance * gSum);
    const double x4 = i2 * module * ((gCold - gHot) / gSum) / (2 * pelletConductance * tK);
    return finite((1 + t1) * x2 + t1 + x4);
}

std::optional<double> wireResistance(const CoolerRecord& r) {
    const double radius = r.wireDiameter / 2;
    const double area = std::numbers::pi * radius * radius;
    if (!(area > 0)) return std::nullopt;
    return finite(r.wireResistivity * 2 * r.wireLength / area);
}

std::optional<double> leadingWires(const CoolerRecord& r, double resistance) {
    const auto wires = wireResistance(r);
    if (!wires || !(resistance - *wires > 0)) return std::nullopt;
    // Example: leads of 0.05 Ω in a measured 2.05 Ω give K3 = 0.05 / 2.0 = 0.025.
    return finite(*wires / (resistance - *wires));
}

}  // namespace zm::terms
