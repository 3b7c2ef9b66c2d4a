#include "app/main/RunArchive.h"

#include "engine/WorkerData.h"
#include "recording/BenchFacts.h"
#include "results/SqliteResultsStore.h"
#include "settings/UserFolder.h"

namespace zm::app {

namespace {

constexpr const char* kDatabaseFile = "results.sqlite";
constexpr const char* kQueueFolder = "results-queue";

}  // namespace

std::string resultsDatabaseFile(const std::string& userFolder) {
    return settings::joinPath(userFolder, kDatabaseFile);
}

std::string resultsQueueFolder(const std::string& userFolder) { return settings::joinPath(userFolder, kQueueFolder); }

RunArchive::RunArchive(RunSession& session, const std::string& userFolder, Sources sources, QLabel* pane)
    : session_(session), sources_(std::move(sources)), pane_(pane) {
    session_.addObserver(this);
    if (userFolder.empty()) return;
    const std::string database = resultsDatabaseFile(userFolder);
    auto open = [database]() -> Result<std::unique_ptr<ResultsStore>> {
        auto opened = SqliteResultsStore::open(database);
        if (!opened) return Result<std::unique_ptr<ResultsStore>>::failure(opened.error());
        return Result<std::unique_ptr<ResultsStore>>(std::unique_ptr<ResultsStore>(std::move(opened).value()));
    };
    recorder_ = std::make_unique<BackgroundRecorder>(
        std::move(open), resultsQueueFolder(userFolder),
        [this](const RecordReport& report) { invoker_.post([this, report] { show(report); }); });
}

RunArchive::~RunArchive() {
    session_.removeObserver(this);
    recorder_.reset();
}

void RunArchive::notePolarity(int polarity, const WorkerData& worker) {
    if (!run_) return;
    const auto pol = static_cast<std::size_t>(polarity);
    for (int ch = 0; ch < kChannelCount; ++ch)
        run_->residual[static_cast<std::size_t>(ch)][pol] = worker.store[ch].fitResidual[pol];
}

void RunArchive::waitUntilWritten() {
    if (recorder_) recorder_->waitUntilIdle();
    invoker_.runPosted();
}

void RunArchive::runStarted() {
    RunUnderWay run;
    if (sources_.identity) run.identity = sources_.identity();
    const MeasurementInputs& inputs = session_.presenter().inputs();
    run.conditions.startedUtc = utcNow();
    run.conditions.currentMilliamperes = static_cast<int>(inputs.current);
    run.conditions.measuringTimeSeconds = static_cast<int>(inputs.measuringTime);
    run.conditions.timeStepMilliseconds = static_cast<int>(inputs.timeStep);
    run.conditions.tool = session_.activeTool();
    if (session_.setPointRunActive()) {
        run.conditions.sweepId = sweepId_;
        run.conditions.setPoint = nextSetPoint_;
    }
    nextSetPoint_.reset();
    run_ = std::move(run);
}

void RunArchive::setPointMeasurementStarted(double setPoint) { nextSetPoint_ = setPoint; }

void RunArchive::setPointRunActiveChanged(bool active) {
    if (active) sweepId_ = newRunId();
    else sweepId_.reset();
    nextSetPoint_.reset();
}

void RunArchive::ambientChanged(double) {
    if (run_) run_->ambientReported = true;
}

void RunArchive::runEnded(RunCommand state) {
    if (!run_) return;
    RunUnderWay run = std::move(*run_);
    run_.reset();
    const RunPresenter& presenter = session_.presenter();
    if (!recorder_ || !measuredAnything(presenter.results())) return;

    run.conditions.endedUtc = utcNow();
    MeasuredRun measured;
    measured.state = state;
    measured.status = presenter.statusText();
    if (run.ambientReported) measured.ambient = presenter.ambient();
    measured.instrument = presenter.identityText();
    measured.results = presenter.results();
    measured.residual = run.residual;
    RunSetup setup = sources_.setup ? sources_.setup() : RunSetup{};
    setup.inputs.ambientC = presenter.ambient();
    setup.inputs.currentMa = run.conditions.currentMilliamperes;
    setup.polarityCheck = presenter.inputs().polarityCheck;
    // With the fan no result is judged.
    if (run.conditions.tool == Tool::Fan) setup.limits = {};
    const CorrectedResults corrected = applyCorrections(measured.results, setup.corrections, setup.inputs);
    recorder_->submit(storedRunOf(setup, run.identity, run.conditions, measured, corrected));
    if (sources_.runStored) sources_.runStored();
}

void RunArchive::show(const RecordReport& report) {
    if (!pane_) return;
    if (report.waiting == 0 && report.problem.empty()) {
        pane_->clear();
        pane_->setToolTip({});
        return;
    }
    const QString problem = QString::fromStdString(report.problem);
    QString text = report.waiting > 0
                       ? QStringLiteral("Results database: %1 run(s) wait in the queue").arg(report.waiting)
                       : QStringLiteral("Results database");
    if (!problem.isEmpty()) text += QStringLiteral(" \u2014 ") + problem;
    pane_->setText(text);
    pane_->setToolTip(problem);
}

}  // namespace zm::app
