/*
 * Evaluates air properties as polynomials of T and combines them into h. The Grashof number comes
 * from g, 1/T, the fixed 3 K and L³/ν². The Prandtl number is ν over k/(ρ·c). Then h =
 * 0.75·(k/L)·(Gr·Pr)^0.25.
 */
#include "corrections/AirProperties.h"

#include <cmath>

namespace zm::air {
namespace {

constexpr double kGravity = 9.8;          // m/s^2
constexpr double kConvectionDeltaT = 3.0;  // K
constexpr double kHeatCapacity = 1000.0;   // J/(kg x K)

}  // namespace

double kinematicViscosity(double t) { return 8.975e-8 * t - 1.08e-5; }

double thermalConductivity(double t) {
    return -2.78251599147139e-8 * t * t + 9.55085287846491e-5 * t + 4.77611940297508e-5;
}

double density(double t) { return -0.004625 * t + 2.62; }

std::optional<double> naturalConvection(double t, double lengthM) {
    const double nu = kinematicViscosity(t);
    const double k = thermalConductivity(t);
    const double rho = density(t);
    // The form !(x > 0) also catches NaN. ν is not positive below about 120 K, and ρ is not
    // positive above about 566 K.
    if (!(t > 0) || !(lengthM > 0) || !(nu > 0) || !(k > 0) || !(rho > 0)) return std::nullopt;
    const double grashof = kGravity * (1.0 / t) * kConvectionDeltaT * lengthM * lengthM * lengthM / (nu * nu);
    const double prandtl = nu / (k / (rho * kHeatCapacity));
    const double h = (k / lengthM) * 0.75 * std::pow(grashof * prandtl, 0.25);
    return std::isfinite(h) ? std::optional<double>(h) : std::nullopt;
}

}  // namespace zm::air
