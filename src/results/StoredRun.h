#pragma once
// What the results database keeps of a run and of each module measured in
// it. Plain values only: the program fills these from its own objects at
// the end of a run. A figure that was not measured is empty (NULL in SQL).
#include <optional>
#include <string>
#include <vector>

namespace zm {

using OptionalNumber = std::optional<double>;

// A figure measured with the current in each direction, and their mean.
struct PolarityFigures {
    OptionalNumber minus, plus, mean;
    bool operator==(const PolarityFigures&) const = default;
};

// The exponential fit of one polarity's samples.
struct FitFigures {
    OptionalNumber amplitude;   // A
    OptionalNumber resistiveVoltage;  // V_R
    OptionalNumber residual;
    bool operator==(const FitFigures&) const = default;
};

// The quantities a result check judges, as limits and verdicts name them.
inline constexpr const char* kQuantityR = "R";
inline constexpr const char* kQuantityDeltaTMax = "dTmax";
inline constexpr const char* kQuantityZ = "Z";
inline constexpr const char* kQuantityTau = "Tau";

// One result check in force for the run: the quantity it checks and its
// limits, in the units of the module's figures; a limit not set is empty.
struct LimitInForce {
    std::string quantity;
    OptionalNumber lower, upper;
    bool operator==(const LimitInForce&) const = default;
};

// The verdict of one check on one module.
struct CheckVerdict {
    std::string quantity;
    bool passed = false;
    bool operator==(const CheckVerdict&) const = default;
};

struct StoredModule {
    int channel = 0;  // 1 .. 10
    std::optional<std::string> serial;
    bool valid = false;  // the fit gave figures
    OptionalNumber resistanceMeasured, resistanceAtReference;  // Ohm
    PolarityFigures deltaTMax;  // K
    PolarityFigures figureOfMerit;  // Z, 10^-3/K as the grid shows it and its limits are set
    PolarityFigures timeConstant;  // s
    FitFigures fitMinus, fitPlus;
    std::vector<CheckVerdict> checks;
    std::optional<bool> passed;  // overall verdict; empty when nothing was checked
    std::optional<bool> polarityCorrect;  // empty when the polarity check is off
    OptionalNumber correctionCoefficient;
    bool operator==(const StoredModule&) const = default;
};

struct StoredRun {
    std::string id;  // unique over every bench: a random UUID
    std::string startedUtc, endedUtc;  // ISO 8601, "2026-12-13T15:20:28Z"
    std::string host;  // the bench's host name
    std::string instrument;  // the Z-meter's identity
    std::string programVersion;
    std::string operatorName;
    std::optional<std::string> batch;
    std::string coolerType;  // empty: no type
    std::string coolerRecord;  // the type's record values used, as the base spells them
    std::string mode;  // cooler mode
    std::string tool;
    int currentMilliamperes = 0;
    int measuringTimeSeconds = 0;
    int timeStepMilliseconds = 0;
    OptionalNumber referenceTemperature, ambientTemperature;  // deg C
    std::string correctionMode;
    OptionalNumber correctionCoefficient;
    OptionalNumber setPoint;  // deg C, in a set-point run
    std::optional<std::string> sweepId;  // shared by the runs of one set-point run
    bool imported = false;  // read from an old history file
    std::vector<LimitInForce> limits;
    int endState = 0;
    std::string endText;
    std::vector<StoredModule> modules;
    bool operator==(const StoredRun&) const = default;
};

// A new random identifier for a run (a version 4 UUID).
std::string newRunId();

}  // namespace zm
