#include "cli/RunRecording.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "cli/Commands.h"
#include "limits/CoolerModeView.h"
#include "results/ResultsRecorder.h"
#include "results/SqliteResultsStore.h"
#include "settings/UserFolder.h"

namespace zm::cli {

namespace {

std::string hostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return "unknown";
    return name;
}

const char* correctionName(CorrectionChoice choice) {
    switch (choice) {
    case CorrectionChoice::Default: return "Default";
    case CorrectionChoice::Manual: return "Manual";
    case CorrectionChoice::None: return "None";
    }
    return "";
}

OptionalNumber onlyIf(bool valid, double value) { return valid ? OptionalNumber(value) : std::nullopt; }

StoredModule storedModuleOf(int channel, const ChannelResult& r, const CorrectedChannel& c,
                            const std::optional<std::string>& serial, const RunOutcome& outcome, bool residualsKnown) {
    StoredModule m;
    m.channel = channel + 1;
    m.serial = serial;
    m.valid = measuredValidly(r);
    const bool any = r.valid[0] || r.valid[1];
    m.resistanceMeasured = onlyIf(any || r.resistance != 0.0, r.resistance);
    m.resistanceAtReference = c.rRef;
    m.deltaTMax = {c.dtmax[0], c.dtmax[1], c.dtmaxMean};
    m.figureOfMerit = {c.z[0], c.z[1], c.zMean};
    m.timeConstant = {c.timeConstant[0], c.timeConstant[1], c.timeConstantMean};
    const auto c_ = static_cast<std::size_t>(channel);
    m.fitMinus = {onlyIf(r.valid[0], r.amplitude[0]), onlyIf(r.valid[0], r.ohmicVoltage[0]),
                  onlyIf(residualsKnown && r.valid[0], outcome.residual[c_][0])};
    m.fitPlus = {onlyIf(r.valid[1], r.amplitude[1]), onlyIf(r.valid[1], r.ohmicVoltage[1]),
                 onlyIf(residualsKnown && r.valid[1], outcome.residual[c_][1])};
    m.correctionCoefficient = c.coefficient;
    return m;
}

}  // namespace

std::string utcNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

StoredRun storedRunOf(const UserSetup& setup, const ModuleIdentity& identity, const RunFrame& frame,
                      const RunOutcome& outcome, const CorrectedResults& corrected) {
    StoredRun run;
    run.id = newRunId();
    run.startedUtc = frame.startedUtc;
    run.endedUtc = frame.endedUtc;
    run.host = hostName();
    run.instrument = outcome.identity;
    run.programVersion = ZM_VERSION;
    run.operatorName = identity.operatorName.empty() ? loginName() : identity.operatorName;
    run.batch = identity.batch;
    run.coolerType = setup.typeId;
    const CoolerRecord& k = setup.inputs.record;
    char record[512];
    std::snprintf(record, sizeof record, "%g %g %g %g %g %d %d %g %g %g %g %g %g %g", k.coldA, k.coldB, k.hotA, k.hotB,
                  k.ceramics, k.pellets, k.hotPellets, k.pelletA, k.pelletB, k.pelletHeight, k.wireResistivity,
                  k.wireLength, k.wireDiameter, k.wireConductivity);
    run.coolerRecord = record;
    run.mode = std::string(limits::modeItemCaption(setup.inputs.mode));
    run.tool = frame.heater ? "Heater" : "None";
    run.currentMilliamperes = frame.current;
    run.measuringTimeSeconds = frame.time;
    run.timeStepMilliseconds = frame.step;
    run.referenceTemperature = setup.inputs.referenceC;
    run.ambientTemperature = outcome.ambient;
    run.correctionMode = correctionName(setup.corrections.choice);
    if (setup.corrections.choice == CorrectionChoice::Manual) run.correctionCoefficient = setup.corrections.manualCoefficient;
    run.setPoint = frame.setPoint;
    run.sweepId = frame.sweepId;
    run.endState = static_cast<int>(outcome.state);
    run.endText = outcome.status;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const auto c = static_cast<std::size_t>(channel);
        if (!outcome.results[c].present) continue;
        run.modules.push_back(storedModuleOf(channel, outcome.results[c], corrected[c], identity.serials[c], outcome,
                                              frame.residualsKnown));
    }
    return run;
}

bool recordRun(const std::string& userFolder, const StoredRun& run) {
    const std::string database = resultsDatabasePath(userFolder);
    ResultsRecorder recorder(
        [database]() -> Result<std::unique_ptr<ResultsStore>> {
            auto opened = SqliteResultsStore::open(database);
            if (!opened) return Result<std::unique_ptr<ResultsStore>>::failure(opened.error());
            return Result<std::unique_ptr<ResultsStore>>(std::unique_ptr<ResultsStore>(std::move(opened).value()));
        },
        settings::joinPath(userFolder, "results-queue"));
    const RecordReport report = recorder.record(run);
    if (!report.problem.empty()) std::fprintf(stderr, "zmeter-cli: %s\n", report.problem.c_str());
    if (report.waiting > 0)
        std::fprintf(stderr, "zmeter-cli: %zu runs wait for the results database\n", report.waiting);
    return report.stored;
}

}  // namespace zm::cli
