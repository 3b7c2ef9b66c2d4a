// zmeter-cli measure: one measurement run printed as a per-channel table
// (text, CSV or JSON). With a user folder the results are corrected as the
// main window corrects them and can be appended to a history file.
#include <cstdio>
#include <optional>

#include "cli/Commands.h"
#include "recording/CorrectedResults.h"
#include "cli/Interrupts.h"
#include "cli/MeasureHistory.h"
#include "cli/MeasureOptions.h"
#include "cli/MeasureOutput.h"
#include "cli/MeasureRun.h"
#include "cli/RunRecording.h"
#include "cli/UserSetup.h"
#include "vocabulary/ChannelResult.h"
#include "vocabulary/RunCommand.h"

namespace zm::cli {
namespace {

constexpr std::string_view kCommand = "measure";

void print(const MeasureOptions& o, const RunOutcome& outcome, const CorrectedReport* corrected) {
    if (o.format == "json") printJson(outcome, corrected);
    else if (o.format == "csv") printCsv(outcome, corrected);
    else printText(outcome, corrected);
}

// A full run that left no channel with results in both polarities.
bool noChannelMeasured(const MeasureOptions& o, const RunOutcome& outcome) {
    return !o.resistanceOnly && validChannelCount(outcome.results) == 0;
}

// 128 + the signal for an interrupted run; 1 (with the reasons on stderr)
// for a failed run, a run that measured no channel validly, or a file that
// could not be written.
int exitCode(const MeasureOptions& o, const RunOutcome& outcome, bool historyOk) {
    int code = historyOk ? 0 : 1;
    if (outcome.dumpFailed) {
        std::fprintf(stderr, "zmeter-cli measure: cannot write \"%s\"\n", o.dumpFile.c_str());
        code = 1;
    }
    if (outcome.simulateLogFailed) {
        std::fprintf(stderr, "zmeter-cli measure: cannot write \"%s\"\n", o.simulateLog.c_str());
        code = 1;
    }
    if (outcome.interruptSignal != 0) {
        std::fprintf(stderr, "zmeter-cli measure: interrupted by signal %d, the instrument was stopped\n",
                     outcome.interruptSignal);
        return 128 + outcome.interruptSignal;
    }
    if (isFailure(outcome.state)) {
        std::fprintf(stderr, "%s\n", outcome.status.c_str());
        code = 1;
    } else if (!isFinal(outcome.state)) {
        std::fprintf(stderr, "zmeter-cli measure: the measurement stopped before the run ended\n");
        code = 1;
    } else if (noChannelMeasured(o, outcome)) {
        std::fprintf(stderr, "zmeter-cli measure: no channel was measured validly in both polarities\n");
        code = 1;
    }
    return code;
}

HistoryContext historyContext(const MeasureOptions& o, const UserSetup& setup, const RunOutcome& outcome,
                              const CorrectedResults& corrected) {
    HistoryContext context;
    context.coolerType = setup.typeId;
    context.ambientCaption = outcome.ambientCaption;
    context.referenceTemperature = setup.inputs.referenceC;
    context.ambientTemperature = setup.inputs.ambientC;
    context.polarityCheck = o.heaterSeconds.has_value();
    context.resistanceMode = o.resistanceOnly;
    // The results already hold the corrected values with this K.
    context.correct = [&corrected](int channel, ChannelResult&) { return corrected[channel].coefficient.value_or(1.0); };
    return context;
}

// The run appended to --history; false (reported) when that failed.
bool addToHistory(const MeasureOptions& o, const UserSetup& setup, RunOutcome& outcome,
                  const CorrectedResults& corrected) {
    if (isFailure(outcome.state) || !isFinal(outcome.state) || outcome.interruptSignal != 0) {
        std::fprintf(stderr, "zmeter-cli measure: the run did not complete, nothing added to \"%s\"\n",
                     o.historyFile.c_str());
        return false;
    }
    const Result<int> appended = appendRunToHistory(o.historyFile, outcome.results,
                                                      historyContext(o, setup, outcome, corrected));
    if (!appended.ok()) {
        std::fprintf(stderr, "zmeter-cli measure: %s\n", appended.error().c_str());
        return false;
    }
    if (appended.value() == 0)
        std::fprintf(stderr, "zmeter-cli measure: no channel to add to \"%s\"\n", o.historyFile.c_str());
    else
        std::fprintf(stderr, "%d rows added to \"%s\"\n", appended.value(), o.historyFile.c_str());
    return true;
}

// False (reported) when an output would replace an input or another
// output: then nothing is run or written. An output that cannot be written
// (no folder, a device) fails after the run, whose results are printed all
// the same.
bool filesApart(const std::vector<NamedFile>& inputs, const MeasureOptions& o) {
    const Outcome checked = checkFilesApart(inputs, measureOutputs(o));
    if (!checked) std::fprintf(stderr, "zmeter-cli measure: %s; nothing was written\n", checked.error().c_str());
    return checked.ok();
}

int measureWithSettings(const MeasureOptions& o) {
    Result<UserSetup> setup = loadUserSetup(o.userFolder, o.typeId);
    if (!setup) {
        std::fprintf(stderr, "zmeter-cli measure: %s\n", setup.error().c_str());
        return 2;
    }
    if (!filesApart(setup->filesRead, o)) return 2;
    if (!setup->notice.empty()) std::fprintf(stderr, "%s\n", setup->notice.c_str());
    const auto parameters = resolveRunParameters(o, setup->parameters, kCommand);
    if (!parameters) return 2;

    RunFrame frame{utcNow(), {}, parameters->current, parameters->time, parameters->step, o.heaterSeconds.has_value(), {}, {}};
    std::optional<RunOutcome> outcome = performRun(o, *parameters);
    if (!outcome) return 1;
    frame.endedUtc = utcNow();
    setup->inputs.ambientC = outcome->ambient.value_or(0.0);
    setup->inputs.currentMa = parameters->current;
    const CorrectedResults corrected = applyCorrections(outcome->results, setup->corrections, setup->inputs);
    const CorrectedReport report{corrected, setup->typeId, setup->inputs.mode,
                                 setup->inputs.referenceC};
    print(o, *outcome, &report);
    // A run that left a figure on any channel is kept, also when it ended
    // in an error.
    if (measuredAnything(outcome->results)) (void)recordRun(o.userFolder, storedRunOf(*setup, o.identity, frame, *outcome, corrected));

    const bool historyOk = o.historyFile.empty() || addToHistory(o, *setup, *outcome, corrected);
    return exitCode(o, *outcome, historyOk);
}

int measureRaw(const MeasureOptions& o) {
    if (!filesApart({}, o)) return 2;
    const auto parameters = resolveRunParameters(o, RunParameters{}, kCommand);
    if (!parameters) return 2;
    std::optional<RunOutcome> outcome = performRun(o, *parameters);
    if (!outcome) return 1;
    print(o, *outcome, nullptr);
    return exitCode(o, *outcome, true);
}

}  // namespace

int runMeasure(const Args& args) {
    MeasureOptions o;
    if (!parseMeasureArgs(args, o, kCommand)) {
        measureUsage(stderr);
        return 2;
    }
    installInterruptHandlers();
    return o.userFolder.empty() ? measureRaw(o) : measureWithSettings(o);
}

}  // namespace zm::cli
