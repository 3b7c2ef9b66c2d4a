#pragma once
// A finished run as the results database keeps it, built the same way for
// every program that measures (the window, `measure`, `sweep`): the engine's
// channel results, the corrected figures and the settings in force become a
// StoredRun with a module row per present channel.
#include <array>
#include <optional>
#include <string>

#include "corrections/CorrectionState.h"
#include "limits/LimitChecks.h"
#include "recording/CorrectedResults.h"
#include "recording/ModuleIdentity.h"
#include "results/StoredRun.h"
#include "vocabulary/ChannelResult.h"
#include "vocabulary/RunCommand.h"
#include "vocabulary/Tool.h"

namespace zm {

// What a run was besides its results.
struct RunConditions {
    std::string startedUtc, endedUtc;
    int currentMilliamperes = 0, measuringTimeSeconds = 0, timeStepMilliseconds = 0;
    Tool tool = Tool::None;
    std::optional<double> setPoint;          // deg C, in a set-point run
    std::optional<std::string> sweepId;      // shared by the runs of one set-point run
};

// The cooler type, the corrections and the result checks in force for the
// run.
struct RunSetup {
    std::string coolerType;  // empty: no type
    CorrectionState corrections;
    CorrectionInputs inputs;  // record, mode and reference temperature
    // The checks the run was judged by; none enabled: it was not judged.
    limits::LimitSet limits{};
    bool polarityCheck = false;  // the heater checked each module's polarity
};

using FitResiduals = std::array<std::array<double, kPolarityCount>, kChannelCount>;

// What the worker left of the run.
struct MeasuredRun {
    RunCommand state = RunCommand::Idle;  // the final state
    std::string status;                   // its text, as the status pane shows it
    std::optional<double> ambient;        // unset when never reported
    std::string instrument;               // the Z-meter's identity
    ChannelResults results{};
    FitResiduals residual{};
    bool residualsKnown = true;  // `residual` holds the fit residuals
};

// A present channel at least: the run measured something worth keeping.
bool measuredAnything(const ChannelResults& results);

// `measured.results` hold the corrected figures (as applyCorrections leaves
// them): a module's verdicts are those of the judgement on the grid's values.
StoredRun storedRunOf(const RunSetup& setup, const ModuleIdentity& identity, const RunConditions& conditions,
                      const MeasuredRun& measured, const CorrectedResults& corrected);

}  // namespace zm
