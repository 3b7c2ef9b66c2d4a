#pragma once
// A thermoelectric module on a channel of the simulated Z-meter, with the
// temperature dependence of a Bi2Te3 module: its resistance rises about
// 0.45 % per K, Z has a broad maximum near room temperature, and the
// thermal time constant changes slowly. Nominal values hold at 25 °C (Z at
// its peak); a module with zero coefficients does not change at all.
namespace zm::device {

enum class ModuleConnection { Module, Open, Shorted };

struct SimulatedModule {
    static constexpr double kNominalCelsius = 25.0;

    double resistanceOhm = 2.0;        // at 25 °C
    double zPerKelvin = 2.6e-3;        // at its maximum, zPeakCelsius
    double timeConstantS = 8.0;        // at 25 °C
    bool reversed = false;
    ModuleConnection connection = ModuleConnection::Module;
    double resistancePerK = 0.0045;    // relative rise of R per K
    double zPeakCelsius = 25.0;
    double zWidthK = 90.0;             // Z falls as exp(-((T - peak) / width)^2)
    double timeConstantPerK = 0.0015;  // relative change of the time constant per K

    double resistanceAt(double celsius) const;
    double zAt(double celsius) const;
    double timeConstantAt(double celsius) const;
};

}  // namespace zm::device
