// The measurement run of the worker: set-up, sampling of both polarities,
// analysis, the wait between polarities, and the resistance-only run.
#include <algorithm>
#include <string>

#include "engine/Timeout.h"
#include "engine/RunStatusText.h"
#include "engine/MeasurementWorker.h"
#include "engine/ZMeterCommands.h"

namespace zm {

namespace {
// Trace places where a run ends or starts sampling.
constexpr int kTraceResistanceError = 602;
constexpr int kTraceSamplingStarted = 633;
constexpr int kTraceRunComplete = 706;
constexpr int kTraceResistanceOnly = 761;

constexpr int kPreHeaterValues = 10;
}  // namespace

void MeasurementWorker::prepareChannels() {
    data_.heaterOnSeries.clear();
    data_.preHeaterSeries.clear();
    for (int ch = 0; ch < kChannelCount; ++ch) {
        auto& channel = data_.store[ch];
        channel.present = true;
        channel.valid = {true, true};
        if (data_.params.polarityCheck) {
            data_.heaterOnSeries.emplace_back();
            data_.preHeaterSeries.emplace_back(kPreHeaterValues);
        }
    }
}

void MeasurementWorker::copyResistances() {
    const auto resistances = port_->resistances();
    const auto present = port_->present();
    for (int ch = 0; ch < kChannelCount; ++ch) {
        data_.store[ch].resistance = resistances[ch];
        data_.store[ch].present = present[ch];
    }
}

// "gt" then "gr", each shown as it arrives. A failure ends the set-up in
// its own error state.
bool MeasurementWorker::readAmbientAndResistances() {
    port_->setAwaitReply(0);
    port_->setReplyKind(ReplyKind::Value);
    if (!send("gt")) {
        endSetup(RunCommand::ErrorGt);
        return false;
    }
    data_.ambient = port_->ambient();
    sync(&WorkerReports::syncShowAmbient);

    port_->setReplyKind(ReplyKind::ChannelValues);
    if (!send("gr")) {
        endSetup(RunCommand::ErrorGr);
        return false;
    }
    copyResistances();
    sync(&WorkerReports::syncShowResistances);
    return true;
}

void MeasurementWorker::startFullRun() {
    port_->setAwaitReply(-1);
    port_->clearStreamBuffer();
    data_.sampleCount = 0;
    data_.polarity = 0;
    data_.heaterOn = false;
    sync(&WorkerReports::syncTakeParameters);
    sendIndicatorMask(0);
    prepareChannels();

    if (tools_.fanActive()) {
        send(formatAuxOutputCommand(false));
        const bool completed = waitWithCountdown(std::int64_t{tools_.fanStabilisationSec.load()} * 1000);
        if (!completed) return;  // the next turn cancels, or the loop ends
    }

    const auto& p = data_.params;
    if (!send(formatPolarityCommand(0))) return endSetup(RunCommand::ErrorDi);
    if (!send(formatCurrentCommand(p.current))) return endSetup(RunCommand::ErrorSc);
    if (!send(formatTimeStepCommand(p.timeStep()))) return endSetup(RunCommand::ErrorSf);

    if (!readAmbientAndResistances()) return;

    // From here on no command reads a reply; without this the fan's "ht 1"
    // after a resistance error would wait seconds for a reply line.
    noReply();
    if (data_.noChannel) {
        finishWith(RunCommand::ResistanceError, false, kTraceResistanceError);
        setFanOutput(true);
        return;
    }
    startStream();
    finishWith(RunCommand::Sampling, true, kTraceSamplingStarted);
}

void MeasurementWorker::endSetup(RunCommand failureState) {
    // Later "ht" and "l1" commands must not wait for reply lines they never
    // use, so the link goes back to "no reply".
    noReply();
    data_.state = failureState;
    reportState();
    data_.dataValid = false;
    sync(&WorkerReports::syncRunFlags);
}

void MeasurementWorker::startStream() {
    send("go");  // a "go" that failed shows up as a stream that never comes
    lastBlockAt_ = clock_.now();
}

void MeasurementWorker::sampleTurn() {
    const int storedBefore = data_.sampleCount;
    const bool readOk = port_->readDataBlock([this](const BlockValues& values) { storeBlock(values); });
    if (data_.sampleCount != storedBefore) lastBlockAt_ = clock_.now();
    if (!readOk || streamLost()) return endOnLostStream();

    const auto& p = data_.params;
    const int n = p.samplesPerPolarity();
    if (p.polarityCheck && data_.polarity == 0 && !data_.heaterOn && data_.sampleCount > n) {
        send(formatAuxOutputCommand(true));
        data_.heaterOn = true;
    }
    const int extra = p.polarityCheck && data_.polarity == 0 ? p.plan.heaterSamples() : 0;
    // A full store ends the polarity too, so no block is ever stored past it.
    if (data_.sampleCount > n + extra || data_.sampleCount >= kMaxSamples) completePolarity();
}

bool MeasurementWorker::streamLost() const {
    const std::int64_t limitMs =
        std::int64_t{kBlockTimeoutSteps} * data_.params.timeStep() + kBlockTimeoutMarginMs;
    return toMilliseconds(clock_.now() - lastBlockAt_) > limitMs;
}

// The instrument no longer delivers blocks (unplugged, silent, babbling
// without blocks, or it missed the command that starts the stream): the run
// ends as a failure instead of waiting for blocks that never come.
void MeasurementWorker::endOnLostStream() {
    noReply();
    send("st");  // once: an instrument that is gone would fail every retry
    switchHeaterOff();
    data_.state = RunCommand::ErrorRead;
    reportState();
    data_.dataValid = false;
    sync(&WorkerReports::syncRunFlags);
}

void MeasurementWorker::storeBlock(const BlockValues& values) {
    const int index = data_.sampleCount;
    if (index >= kMaxSamples) return;
    const int pol = data_.polarity;
    const bool heater = data_.params.polarityCheck && data_.heaterOnSeries.size() == kChannelCount &&
                        data_.preHeaterSeries.size() == kChannelCount;
    for (int ch = 0; ch < kChannelCount; ++ch) {
        auto& channel = data_.store[ch];
        const double u = values[2 * ch];
        const double ua = values[2 * ch + 1];
        channel.u[pol][index] = u;
        channel.ua[pol][index] = ua;
        channel.valid[pol] = sampleInRange(u, ua);
        if (heater) (data_.heaterOn ? data_.heaterOnSeries : data_.preHeaterSeries)[ch].add(ua);
    }
    sync(&WorkerReports::syncPlotSample);
    ++data_.sampleCount;
}

bool MeasurementWorker::sendStop() {
    for (int attempt = 1; attempt <= kStopAttempts; ++attempt) {
        if (send("st")) return true;
        if (attempt < kStopAttempts) pause(kStopRetryPause);
    }
    return false;
}

void MeasurementWorker::completePolarity() {
    if (!sendStop()) {
        // The instrument may still stream; end the run as a visible failure
        // so that Measure comes back, instead of leaving the loop.
        switchHeaterOff();
        data_.state = RunCommand::ErrorSt;
        reportState();
        data_.dataValid = false;
        sync(&WorkerReports::syncRunFlags);
        return;
    }
    if (data_.params.polarityCheck && data_.heaterOn && data_.polarity == 0) {
        switchHeaterOff();
        data_.sampleCount = std::max(0, data_.sampleCount - data_.params.plan.heaterSamples());
    }

    float largestTimeConstant = 0.0f;
    analysePolarity(largestTimeConstant);
    sync(&WorkerReports::syncShowResults);
    sync(&WorkerReports::syncPlotFit);

    if (data_.polarity == 1) {
        setFanOutput(true);
        finishWith(RunCommand::Finished, true, kTraceRunComplete);
        return;
    }
    const auto waitMs = static_cast<std::int64_t>(kWaitTimeConstants * largestTimeConstant * 1000.0);
    if (!waitWithCountdown(waitMs)) return;  // the next turn cancels, or the loop ends
    port_->clearStreamBuffer();
    data_.sampleCount = 0;
    data_.polarity = 1;
    send(formatPolarityCommand(1));
    startStream();
}

void MeasurementWorker::analysePolarity(float& largestTimeConstant) {
    const int pol = data_.polarity;
    const auto& p = data_.params;
    for (int ch = 0; ch < kChannelCount; ++ch) {
        auto& channel = data_.store[ch];
        if (!channel.present) {
            // Samples of an empty channel may well lie in range; without a
            // module there is no result, and the channel stays marked.
            channel.valid[pol] = false;
            continue;
        }
        if (!channel.valid[pol]) continue;
        const auto fit = analyzer_.analyse(channel.u[pol], channel.ua[pol], data_.sampleCount, p.timeStep(),
                                           p.plan.measuringTimeS);
        if (!fit) {
            // Too few samples to fit or to average the ohmic voltage: the
            // channel has no result for this polarity.
            channel.valid[pol] = false;
            continue;
        }
        channel.amplitude[pol] = fit->amplitude;
        channel.ohmicVoltage[pol] = fit->ohmicVoltage;
        channel.timeConstant[pol] = fit->timeConstant;
        channel.fitResidual[pol] = fit->fitResidual;
        largestTimeConstant = std::max(largestTimeConstant, static_cast<float>(fit->timeConstant));
    }
}

// False when the wait ended early: cancelled (the state is then 90) or the
// worker is told to terminate.
bool MeasurementWorker::waitWithCountdown(std::int64_t ms) {
    const RunCommand waitingState = data_.state;
    const RunCommand commandBefore = commandSeen_;
    const Timeout timer(ms, clock_);
    bool ended = false;
    while (!timer.expired() && !ended) {
        data_.remainingWaitMs = std::max<std::int64_t>(0, timer.remainingMs());
        sync(&WorkerReports::syncCountdown);
        readCommand();
        if (data_.state == RunCommand::Cancel) break;
        if (data_.state != waitingState) {
            // Any other request stays in the run command for the loop to
            // serve after the wait; taking it here would make an auxiliary
            // request return to itself and repeat for ever.
            data_.state = waitingState;
            data_.previousState = waitingState;
            commandSeen_ = commandBefore;
        }
        ended = !pause(kWaitPause);
    }
    data_.remainingWaitMs = 0;
    sync(&WorkerReports::syncCountdown);
    return !ended && data_.state != RunCommand::Cancel;
}

// Counted in whole seconds; no countdown and no cancel. False when the
// worker is told to terminate meanwhile.
bool MeasurementWorker::waitFanStabilisation() {
    const auto start = clock_.now();
    const auto end = start + std::chrono::seconds(tools_.fanStabilisationSec.load() + 1);
    for (auto now = start; now < end; now = clock_.now())
        if (!pause(end - now)) return false;
    return true;
}

void MeasurementWorker::resistanceOnly() {
    if (tools_.fanActive()) {
        send(formatAuxOutputCommand(false));
        if (!waitFanStabilisation()) return;  // the loop ends
    }
    prepareChannels();

    // Failures end the run as they end a full run's set-up: nothing of an
    // earlier run is shown again as if measured now, and a failed run adds
    // nothing to the history.
    if (!readAmbientAndResistances()) return;

    noReply();
    finishWith(RunCommand::Finished, true, kTraceResistanceOnly);
}

}  // namespace zm
