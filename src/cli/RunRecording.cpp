/*
 * Builds the stored form of a finished measure or sweep run and records it. storedRunOf copies the
 * command line's run facts into the structures the shared builder takes. recordRun keeps the run
 * in the server outbox when a server is configured, then writes it to the local database or its
 * queue, then forwards the outbox. Only the local write decides the return value.
 */
#include "cli/RunRecording.h"

#include <cstdio>

#include "cli/Commands.h"
#include "cli/ResultsServer.h"
#include "results/ResultsPlaces.h"
#include "results/ResultsRecorder.h"
#include "results/SqliteResultsStore.h"
#include "settings/UserFolder.h"

namespace zm::cli {

// The frame supplies times and settings, and the outcome supplies what the instrument measured.
// Tool is Heater only when the frame says so, otherwise None.
StoredRun storedRunOf(const UserSetup& setup, const ModuleIdentity& identity, const RunFrame& frame,
                      const RunOutcome& outcome, const CorrectedResults& corrected) {
    const RunSetup inForce{setup.typeId, setup.corrections, setup.inputs};
    RunConditions conditions;
    conditions.startedUtc = frame.startedUtc;
    conditions.endedUtc = frame.endedUtc;
    conditions.currentMilliamperes = frame.current;
    conditions.measuringTimeSeconds = frame.time;
    conditions.timeStepMilliseconds = frame.step;
    conditions.tool = frame.heater ? Tool::Heater : Tool::None;
    conditions.setPoint = frame.setPoint;
    conditions.sweepId = frame.sweepId;
    MeasuredRun measured;
    measured.state = outcome.state;
    measured.status = outcome.status;
    measured.ambient = outcome.ambient;
    measured.instrument = outcome.identity;
    measured.results = outcome.results;
    measured.residual = outcome.residual;
    measured.residualsKnown = frame.residualsKnown;
    return zm::storedRunOf(inForce, identity, conditions, measured, corrected);
}

bool recordRun(const std::string& userFolder, const StoredRun& run) {
    // With a lab server the run goes into the outbox first, so that no
    // crash after the local write can keep it from the server.
    const std::string server = configuredResultsServer(userFolder, std::nullopt);
    // A failure to keep the run is already reported on stderr, and the local write goes ahead
    // anyway.
    if (!server.empty()) (void)keepForServer(userFolder, server, run);
    ResultsRecorder recorder(resultsFileOpener(resultsDatabasePath(userFolder)), resultsQueuePath(userFolder));
    const RecordReport report = recorder.record(run);
    if (!report.problem.empty()) std::fprintf(stderr, "zmeter-cli: %s\n", report.problem.c_str());
    if (report.waiting > 0)
        std::fprintf(stderr, "zmeter-cli: %zu runs wait for the results database\n", report.waiting);
    // Forwarding comes after the local write, so a slow or unreachable server cannot hold up
    // storing the run. The number it leaves waiting is ignored.
    if (!server.empty()) (void)forwardToServer(userFolder, server);
    return report.stored;
}

}  // namespace zm::cli
