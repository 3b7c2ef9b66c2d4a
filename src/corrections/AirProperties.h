#pragma once
// Properties of air as polynomials of the absolute temperature T (K), and
// the natural convection coefficient of a plate.
#include <optional>

namespace zm::air {

double kinematicViscosity(double kelvin);  // m^2/s
double thermalConductivity(double kelvin); // W/(m x K)
double density(double kelvin);             // kg/m^3

// Natural convection coefficient h_c (W/(m^2 x K)) of a plate of
// characteristic length `lengthM` at `kelvin`, for a temperature difference
// of 3 K. Nothing when the polynomials leave their physical range.
std::optional<double> naturalConvection(double kelvin, double lengthM);

}  // namespace zm::air
