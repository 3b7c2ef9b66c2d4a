#pragma once
// The three physical correction terms of Z. Each is nothing (nullopt) when
// the geometry or the measurement gives it no meaning: a zero or negative
// area, pellets number, height or wire size, or a module resistance not
// above the wire resistance.
#include <optional>

#include "corrections/CorrectionState.h"

namespace zm::terms {

// Inter-pellets input K1 (heat passing between the pellets through air and
// by radiation), single-stage geometry.
std::optional<double> interPelletsSingleStage(const CoolerRecord& r, double ambientC);

// Inter-pellets input K1 of a two-stage cooler. All lengths in metres, as
// in the single-stage term; the radiation constant is in SI units.
std::optional<double> interPelletsTwoStage(const CoolerRecord& r, double ambientC);

// Joule heating K2 of a single-stage cooler (with or without heat sink).
// A heat sink with any value 0 gives 0.
std::optional<double> jouleHeating(const CoolerRecord& r, const CorrectionInputs& in, double resistance);

// Resistance of the two leading wires, Ohm.
std::optional<double> wireResistance(const CoolerRecord& r);

// Leading wires K3 = R_w / (R - R_w).
std::optional<double> leadingWires(const CoolerRecord& r, double resistance);

}  // namespace zm::terms
