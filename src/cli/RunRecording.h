#pragma once
// A finished run of `measure` or `sweep` into the results database of the
// user folder: written at once, or queued when the database cannot take it.
// Problems go to stderr; the run's own output and exit code do not depend
// on the database.
#include <optional>
#include <string>

#include "cli/MeasureRun.h"
#include "cli/ModuleIdentity.h"
#include "cli/UserSetup.h"
#include "recording/BenchFacts.h"
#include "recording/CorrectedResults.h"
#include "recording/StoredRunBuilder.h"
#include "results/StoredRun.h"

namespace zm::cli {

// What a run was besides its results.
struct RunFrame {
    std::string startedUtc, endedUtc;
    int current = 0, time = 0, step = 0;  // mA, s, ms
    bool heater = false;
    std::optional<double> setPoint;
    std::optional<std::string> sweepId;
    bool residualsKnown = true;  // the outcome holds the fit residuals
};

// The run as the shared builder makes it for every program that measures.
StoredRun storedRunOf(const UserSetup& setup, const ModuleIdentity& identity, const RunFrame& frame,
                      const RunOutcome& outcome, const CorrectedResults& corrected);

// Stores the run (or queues it) and writes what waits in the queue; false
// when the run is not in the database (said on stderr).
bool recordRun(const std::string& userFolder, const StoredRun& run);

}  // namespace zm::cli
