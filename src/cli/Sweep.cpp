// zmeter-cli sweep: the set-point run of the thermostat without a window.
// The thermostat goes through the set points in the order given, as the
// window runs its table loaded from the settings; at each the Z-meter measures all channels once the set point has held for the
// settle time. The results table is printed (text or JSON) and written to
// the reports; every set point's run can be appended to a history file.
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

#include "cli/Commands.h"
#include "cli/RunRecording.h"
#include "recording/CorrectedResults.h"
#include "cli/Interrupts.h"
#include "cli/MeasureHistory.h"
#include "cli/SweepOptions.h"
#include "cli/SweepOutput.h"
#include "cli/SweepRun.h"
#include "cli/UserSetup.h"
#include "common/NumberFormat.h"
#include "report/ReportWorkbook.h"
#include "corrections/ReferenceTemperature.h"
#include "setpoint/ReferenceFollowing.h"
#include "setpoint/ReportCharts.h"
#include "setpoint/RunResults.h"
#include "settings/AppSettings.h"
#include "settings/ThermostatSettings.h"
#include "settings/UserFolder.h"
#include "vocabulary/RunCommand.h"
#include "vocabulary/Tool.h"
#ifdef ZM_HAVE_RENDER
#include "render/ReportPage.h"
#endif

namespace zm::cli {
namespace {

struct Prepared {
    SweepSettings settings;
    std::optional<UserSetup> setup;
};

void problem(const std::string& text) { std::fprintf(stderr, "zmeter-cli sweep: %s\n", text.c_str()); }

std::string celsius(double v) { return formatFixed(v, 15, 2, NumberFormat::invariant()) + " \xC2\xB0" "C"; }

// The set points, settle time and measurement values from the command line
// over the user folder's settings over the defaults. Nothing (reported)
// when they cannot be had.
std::optional<Prepared> prepare(const SweepOptions& o) {
    Prepared p;
    RunParameters defaults;
    std::vector<double> setPoints = o.setPoints;
    if (!o.measure.userFolder.empty()) {
        Result<UserSetup> setup = loadUserSetup(o.measure.userFolder, o.measure.typeId);
        if (!setup) {
            problem(setup.error());
            return std::nullopt;
        }
        p.setup = std::move(setup).value();
        if (!p.setup->notice.empty()) std::fprintf(stderr, "%s\n", p.setup->notice.c_str());
        defaults = p.setup->parameters;
        const IniFile file(settings::resolveUserFile(o.measure.userFolder, settings::kSettingsFileName).path);
        const settings::StartupSettings startup = settings::loadStartupSettings(file);
        p.settings.stabilizationS = startup.parameters.timerSetpointSec;
        p.settings.fanStabilizationS = startup.parameters.timerFanSec;
        if (setPoints.empty()) {
            const settings::ThermostatSettings stored = settings::loadThermostatSettings(file, toolCode(Tool::Fan));
            for (const std::string& warning : stored.warnings) std::fprintf(stderr, "%s\n", warning.c_str());
            for (const std::string& skipped : stored.skipped) std::fprintf(stderr, "%s\n", skipped.c_str());
            setPoints = stored.setPoints;
        }
    }
    if (setPoints.empty()) {
        problem("no set points: give --setpoints or fill section SetPoints of the user folder's settings");
        return std::nullopt;
    }
    p.settings.setPoints = setPoints;
    if (o.stabilizationS) p.settings.stabilizationS = *o.stabilizationS;
    const auto parameters = resolveRunParameters(o.measure, defaults, "sweep");
    if (!parameters) return std::nullopt;
    p.settings.parameters = *parameters;
    return p;
}

// A set point's measurement into the results database, with its set point
// and the sweep it belongs to. The sweep does not depend on the database:
// a run it cannot take waits in the queue.
void recordSetPoint(const SweepOptions& o, UserSetup setup, const CorrectionInputs& inputs, const RunParameters& parameters,
                    const std::string& sweepId, const MeasuredStep& step, const ChannelResults& results,
                    const CorrectedResults& corrected) {
    setup.inputs = inputs;
    RunOutcome outcome;
    outcome.state = RunCommand::Finished;
    outcome.ambient = step.ambient;
    outcome.results = results;
    outcome.identity = step.instrument;
    RunFrame frame{step.startedUtc, utcNow(), parameters.current, parameters.time, parameters.step, false,
                   step.setPoint, sweepId};
    frame.residualsKnown = false;  // the sweep's worker keeps them to itself
    StoredRun run = storedRunOf(setup, o.measure.identity, frame, outcome, corrected);
    run.tool = "Fan";  // the sweep cools with the fan between measurements
    (void)recordRun(o.measure.userFolder, run);
}

// Corrects the results as the main window does through a set-point run
// (the reference temperature follows the ambient), keeps the run in the
// results database of the user folder and appends the results to the
// history file when one is given.
auto addStep(const SweepOptions& o, const Prepared& p) {
    const std::optional<UserSetup>& setup = p.setup;
    const RunParameters parameters = p.settings.parameters;
    const std::string sweepId = newRunId();  // shared by the set points' runs
    return [&o, &setup, parameters, sweepId](ChannelResults& results, const MeasuredStep& step) {
        CorrectionInputs inputs = setup ? setup->inputs : CorrectionInputs{};
        inputs.ambientC = step.ambient;
        // Every measurement of the sweep is one of its set-point run, the
        // thermostat in use.
        ReferenceTemperature reference(inputs.referenceC);
        reference.setFollowing(setpoint::referenceFollowsAmbient(
            {.thermostatInUse = true, .setPointRunActive = step.runActive, .lastHistoryStepAwaited = !step.runActive}));
        reference.ambientMeasured(step.ambient);
        inputs.referenceC = reference.inForce();
        inputs.currentMa = parameters.current;
        const CorrectionState state = setup ? setup->corrections : CorrectionState{};
        const CorrectedResults corrected = applyCorrections(results, state, inputs);
        if (setup && !o.measure.userFolder.empty()) recordSetPoint(o, *setup, inputs, parameters, sweepId, step, results, corrected);
        if (o.measure.historyFile.empty()) return true;
        HistoryContext context;
        context.coolerType = setup ? setup->typeId : std::string();
        context.ambientCaption = step.ambientCaption;
        context.referenceTemperature = inputs.referenceC;
        context.ambientTemperature = step.ambient;
        context.correct = [&corrected](int channel, ChannelResult&) {
            return corrected[channel].coefficient.value_or(1.0);
        };
        const Result<int> appended = appendRunToHistory(o.measure.historyFile, results, context);
        if (!appended.ok()) {
            problem(appended.error());
            return false;
        }
        std::fprintf(stderr, "%d rows added to \"%s\"\n", appended.value(), o.measure.historyFile.c_str());
        return true;
    };
}

std::string dateText() {
#ifdef ZM_HAVE_RENDER
    return render::reportDateText();
#else
    const std::time_t now = std::time(nullptr);
    char text[64] = {};
    std::strftime(text, sizeof text, "%x %X", std::localtime(&now));
    return std::string(" ") + text;
#endif
}

// False (reported, unless `quiet`) when a report could not be written.
bool writeReports(const SweepOptions& o, const SweepOutcome& outcome, const std::string& coolerType, bool quiet = false) {
    bool ok = true;
    const auto problem = [quiet](const std::string& text) {
        if (!quiet) zm::cli::problem(text);
    };
    const std::string date = dateText();
    if (!o.reportXlsx.empty()) {
        const Outcome written =
            report::writeReportWorkbook(o.reportXlsx, outcome.results, {date, setpoint::kTecPrefix + coolerType});
        if (!written.ok()) {
            problem(written.error());
            ok = false;
        }
    }
    if (!o.reportPdf.empty()) {
#ifdef ZM_HAVE_RENDER
        const render::ReportPage page{date, coolerType, setpoint::reportData(outcome.results)};
        if (const Outcome written = render::writeReportPdf(page, o.reportPdf); !written) {
            problem(written.error());
            ok = false;
        }
#else
        problem("--report-pdf is not available: this build has no report page drawing (Qt 6 Gui)");
        ok = false;
#endif
    }
    return ok;
}

// Prints every set point and rewrites the reports as soon as it is
// complete: a sweep ended by force (a second signal, a kill) leaves what it
// had measured on stdout and in the reports. Failures to write are told at
// the end, when the reports are written once more.
class IncrementalOutput final : public SweepListener {
public:
    IncrementalOutput(const SweepOptions& o, std::string coolerType)
        : options_(o), coolerType_(std::move(coolerType)), printer_(o.format == "json") {}

    void started(const std::string& identification) override { printer_.start(identification); }
    void setPointComplete(const SweepOutcome& soFar, std::size_t row) override {
        printer_.setPointsUpTo(soFar, row);
        writeReports(options_, soFar, coolerType_, true);
    }
    SweepPrinter& printer() { return printer_; }

private:
    const SweepOptions& options_;
    std::string coolerType_;
    SweepPrinter printer_;
};

int exitCode(const SweepOutcome& outcome, bool reportsOk) {
    if (outcome.interruptSignal != 0) {
        problem(interruptionText(outcome));
        return 128 + outcome.interruptSignal;
    }
    if (outcome.stopNotSent) problem("the stop did not reach the thermostat: stop it on its control panel");
    if (outcome.exit != kSweepDone) {
        problem(outcome.problem);
        return outcome.exit;
    }
    int code = reportsOk && !outcome.historyFailed ? kSweepDone : kSweepFailed;
    if (outcome.simulateLogFailed) {
        problem("cannot write a simulation log");
        code = kSweepFailed;
    }
    for (const SetPointRecord& r : outcome.setPoints) {
        if (!r.measured) {
            problem("the set point " + celsius(r.setPoint) + " was not measured");
            code = kSweepFailed;
        } else if (isFailure(r.state)) {
            problem("the measurement at " + celsius(r.setPoint) + " failed: " + r.status);
            code = kSweepFailed;
        }
    }
    return code;
}

}  // namespace

int runSweep(const Args& args) {
    SweepOptions o;
    if (!parseSweepArgs(args, o)) {
        sweepUsage(stderr);
        return kSweepUsage;
    }
    const std::optional<Prepared> prepared = prepare(o);
    if (!prepared) return kSweepUsage;
    Prepared p = *prepared;
    // Before the thermostat moves: an hour's sweep must not end in a report
    // that cannot be written or that destroys the history it came from.
    const std::vector<NamedFile> inputs = p.setup ? p.setup->filesRead : std::vector<NamedFile>{};
    if (const Outcome checked = checkCommandFiles(inputs, sweepOutputs(o)); !checked) {
        problem(checked.error() + "; nothing was written");
        return kSweepUsage;
    }
    p.settings.addStep = addStep(o, p);
    // Every line reaches a pipe or file as soon as it is complete.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string coolerType = p.setup ? p.setup->typeId : std::string();
    IncrementalOutput output(o, coolerType);
    p.settings.listener = &output;
    installInterruptHandlers();
    const SweepOutcome outcome = performSweep(o, p.settings);
    output.printer().finish(outcome);
    const bool reportsOk = writeReports(o, outcome, coolerType);
    return exitCode(outcome, reportsOk);
}

}  // namespace zm::cli
