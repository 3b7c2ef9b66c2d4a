#include "device/sim/SimulatedModule.h"

#include <algorithm>
#include <cmath>

namespace zm::device {
namespace {

// Far below the range the linear laws are meant for they would reach zero;
// a module never loses its resistance or its time constant altogether.
constexpr double kSmallestFraction = 0.05;

double linear(double nominal, double perK, double celsius) {
    const double fraction = 1.0 + perK * (celsius - SimulatedModule::kNominalCelsius);
    return nominal * std::max(kSmallestFraction, fraction);
}

}  // namespace

double SimulatedModule::resistanceAt(double celsius) const { return linear(resistanceOhm, resistancePerK, celsius); }

double SimulatedModule::timeConstantAt(double celsius) const {
    return linear(timeConstantS, timeConstantPerK, celsius);
}

double SimulatedModule::zAt(double celsius) const {
    if (!(zWidthK > 0.0)) return zPerKelvin;
    const double offset = (celsius - zPeakCelsius) / zWidthK;
    return zPerKelvin * std::exp(-offset * offset);
}

}  // namespace zm::device
