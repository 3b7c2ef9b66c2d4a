/*
 * Follows the session as an observer and turns each run that measured anything into a stored run
 * for a BackgroundRecorder. runStarted takes the identity and input conditions, notePolarity and
 * ambientChanged add to the run under way, and runEnded completes it with the presenter's results
 * and the setup read at that moment, then submits it. The recorder's reports reach the
 * user-interface thread through invoker_.post and show. With a lab server a timer also polls the
 * outbox every two seconds, and showStatus joins both into the pane's text and tool tip.
 */
#include "app/main/RunArchive.h"

#include <cstdio>

#include "engine/WorkerData.h"
#include "recording/BenchFacts.h"
#include "results/ResultsPlaces.h"
#include "settings/AppSettings.h"

namespace zm::app {

namespace {

// How often the status bar looks at the server's outbox.
constexpr int kServerPollMs = 2000;

// A function-local static, built on first call and kept to program end, so every recorder made
// here shares one clock.
SystemClock& wallClock() {
    static SystemClock clock;
    return clock;
}

}  // namespace

RunArchive::RunArchive(RunSession& session, const std::string& userFolder, Sources sources, QLabel* pane)
    : session_(session), sources_(std::move(sources)), pane_(pane) {
    // Observing starts even without a user folder; the run bookkeeping goes on, and runEnded then
    // stores nothing.
    session_.addObserver(this);
    // Empty folder: no recorder, no lab_ and no polling.
    if (userFolder.empty()) return;
    const std::string server = settings::configuredResultsServer(userFolder);
    auto lab = std::make_unique<LabRecorder>(LabRecorderPlaces{resultsDatabasePath(userFolder), resultsQueuePath(userFolder),
                                                               serverOutboxPath(userFolder), server},
                                             wallClock());
    // The raw pointer is taken before the unique_ptr moves into the recorder; moving the
    // unique_ptr leaves the object where it is, so lab_ stays valid while the recorder owns it.
    if (lab->hasServer()) lab_ = lab.get();
    recorder_ = std::make_unique<BackgroundRecorder>(
        std::move(lab), [this](const RecordReport& report) { invoker_.post([this, report] { show(report); }); });
    if (lab_) {
        QObject::connect(&serverPoll_, &QTimer::timeout, [this] { showStatus(); });
        serverPoll_.start(kServerPollMs);
        // Shows the outbox state at once instead of after the first two-second tick.
        showStatus();
    }
}

RunArchive::~RunArchive() {
    // Observing and polling stop first, so no notification or tick reaches an archive being torn
    // down.
    session_.removeObserver(this);
    serverPoll_.stop();
    if (lab_) {
        // Runs still on their way stay in the outbox for the next start.
        const std::string note = closingNote(lab_->serverStatus());
        if (!note.empty()) std::fprintf(stderr, "zmeter: %s\n", note.c_str());
    }
    // Cleared before the recorder goes, because the recorder owns the object it points to.
    lab_ = nullptr;
    // Ends the writer thread here, while the session, the pane and the invoker still exist.
    recorder_.reset();
}

void RunArchive::notePolarity(int polarity, const WorkerData& worker) {
    // Without a run under way (none started, or already ended) the residuals are dropped.
    if (!run_) return;
    // polarity is used unchecked as the second index, so it must lie within the residual arrays.
    const auto pol = static_cast<std::size_t>(polarity);
    for (int ch = 0; ch < kChannelCount; ++ch)
        run_->residual[static_cast<std::size_t>(ch)][pol] = worker.store[ch].fitResidual[pol];
}

void RunArchive::waitUntilWritten() {
    if (recorder_) recorder_->waitUntilIdle();
    // Order matters: the last reports are posted while waitUntilIdle runs, and runPosted then
    // shows them at once instead of at the next turn of the event loop.
    invoker_.runPosted();
}

void RunArchive::runStarted() {
    RunUnderWay run;
    if (sources_.identity) run.identity = sources_.identity();
    const MeasurementInputs& inputs = session_.presenter().inputs();
    run.conditions.startedUtc = utcNow();
    run.conditions.currentMilliamperes = static_cast<int>(inputs.current);
    run.conditions.measuringTimeSeconds = inputs.measuringTime;
    run.conditions.timeStepMilliseconds = inputs.timeStep;
    run.conditions.tool = session_.activeTool();
    // Only inside a set-point run are the sweep id and the announced set point recorded;
    // nextSetPoint_ is cleared either way, so a stale one cannot reach a later run.
    if (session_.setPointRunActive()) {
        run.conditions.sweepId = sweepId_;
        run.conditions.setPoint = nextSetPoint_;
    }
    nextSetPoint_.reset();
    run_ = std::move(run);
}

void RunArchive::setPointMeasurementStarted(double setPoint) { nextSetPoint_ = setPoint; }

void RunArchive::setPointRunActiveChanged(bool active) {
    // A fresh id for each activation groups that sweep's stored runs; deactivation drops it.
    if (active) sweepId_ = newRunId();
    else sweepId_.reset();
    nextSetPoint_.reset();
}

void RunArchive::ambientChanged(double) {
    if (run_) run_->ambientReported = true;
}

void RunArchive::runEnded(RunCommand state) {
    if (!run_) return;
    // Moved out and reset first, so every return below still closes the run and later notes find
    // none.
    RunUnderWay run = std::move(*run_);
    run_.reset();
    const RunPresenter& presenter = session_.presenter();
    // No recorder, or results that measuredAnything rejects: the run is discarded.
    if (!recorder_ || !measuredAnything(presenter.results())) return;

    run.conditions.endedUtc = utcNow();
    MeasuredRun measured;
    measured.state = state;
    measured.status = presenter.statusText();
    // measured.ambient is filled only when an ambient was reported during the run, while the
    // corrections below always take the presenter's ambient.
    if (run.ambientReported) measured.ambient = presenter.ambient();
    measured.instrument = presenter.identityText();
    measured.results = presenter.results();
    measured.residual = run.residual;
    // The setup is read at the end, so a cooler type or limits changed during the run are the ones
    // stored.
    RunSetup setup = sources_.setup ? sources_.setup() : RunSetup{};
    setup.inputs.ambientC = presenter.ambient();
    setup.inputs.currentMa = run.conditions.currentMilliamperes;
    setup.polarityCheck = presenter.inputs().polarityCheck;
    // With the fan no result is judged.
    if (run.conditions.tool == Tool::Fan) setup.limits = {};
    // Corrections are computed here, on the user-interface thread, before the stored run goes to
    // the writer.
    const CorrectedResults corrected = applyCorrections(measured.results, setup.corrections, setup.inputs);
    recorder_->submit(storedRunOf(setup, run.identity, run.conditions, measured, corrected));
    if (sources_.runStored) sources_.runStored();
}

// Example: 2 waiting with problem "locked" gives "Results database: 2 run(s) wait in the queue —
// locked"; 0 waiting and no problem clears the local part.
void RunArchive::show(const RecordReport& report) {
    localStatus_.clear();
    localReason_ = report.problem;
    if (report.waiting > 0 || !report.problem.empty()) {
        localStatus_ = report.waiting > 0 ? "Results database: " + std::to_string(report.waiting) + " run(s) wait in the queue"
                                          : "Results database";
        if (!report.problem.empty()) localStatus_ += " \u2014 " + report.problem;
    }
    showStatus();
}

void RunArchive::showStatus() {
    // pane_ is a QPointer, so once the label is deleted it reads null and nothing is shown.
    if (!pane_) return;
    QStringList texts, reasons;
    if (!localStatus_.empty()) texts << QString::fromStdString(localStatus_);
    if (!localReason_.empty()) reasons << QString::fromStdString(localReason_);
    if (lab_) {
        const ForwardStatus server = lab_->serverStatus();
        // The server part appears only while waitingCaption gives text, and its reason then joins
        // the tool tip.
        if (const std::string caption = waitingCaption(server); !caption.empty()) {
            texts << QString::fromStdString(caption);
            reasons << QString::fromStdString(waitingReason(server));
        }
    }
    // Parts are joined by a middle dot, reasons by new lines; with neither the pane and its tool
    // tip go blank.
    pane_->setText(texts.join(QStringLiteral(" \u00b7 ")));
    pane_->setToolTip(reasons.join(QLatin1Char('\n')));
}

}  // namespace zm::app
