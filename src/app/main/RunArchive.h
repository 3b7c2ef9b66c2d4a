#pragma once
// Every run of the window that measured anything goes into the results
// database of the user folder ("results.sqlite"), also a run that ended in
// an error state, with its state. The writing is done by a thread of its
// own, so that no measurement waits for the database; what became of each
// write comes back to the user-interface thread. A write that fails leaves
// the run in the file queue and says so in the status bar, with the number
// of runs waiting; the queue is written at the start and with each later
// run. Without a user folder nothing is written.
#include <QLabel>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/main/QtUiInvoker.h"
#include "recording/BackgroundRecorder.h"
#include "recording/StoredRunBuilder.h"
#include "session/RunSession.h"

namespace zm {
struct WorkerData;
}

namespace zm::app {

// The file of the results database and the folder of its queue.
std::string resultsDatabaseFile(const std::string& userFolder);
std::string resultsQueueFolder(const std::string& userFolder);

class RunArchive final : private RunSessionObserver {
public:
    struct Sources {
        // The serials, batch and operator, read when a run starts.
        std::function<ModuleIdentity()> identity;
        // The cooler type, corrections and result checks in force, read
        // when it ends.
        std::function<RunSetup()> setup;
        // A run was handed over for storing.
        std::function<void()> runStored;
    };

    RunArchive(RunSession& session, const std::string& userFolder, Sources sources, QLabel* pane);
    ~RunArchive() override;
    RunArchive(const RunArchive&) = delete;
    RunArchive& operator=(const RunArchive&) = delete;

    // The fit residuals of a polarity, from the worker's report.
    void notePolarity(int polarity, const WorkerData& worker);
    // Blocks until every run handed over is written or queued, and shows
    // what became of it.
    void waitUntilWritten();

private:
    struct RunUnderWay {
        ModuleIdentity identity;
        RunConditions conditions;
        FitResiduals residual{};
        bool ambientReported = false;
    };

    void runStarted() override;
    void runEnded(RunCommand state) override;
    void ambientChanged(double) override;
    void setPointMeasurementStarted(double setPoint) override;
    void setPointRunActiveChanged(bool active) override;
    void show(const RecordReport& report);

    RunSession& session_;
    Sources sources_;
    QPointer<QLabel> pane_;
    std::optional<RunUnderWay> run_;
    // Shared by the stored measurements of one set-point run.
    std::optional<std::string> sweepId_;
    // Announced by the set-point run just before it starts its measurement.
    std::optional<double> nextSetPoint_;
    // Before the recorder: the reports it posts go with the invoker, after
    // the writer thread has ended.
    QtUiInvoker invoker_;
    std::unique_ptr<BackgroundRecorder> recorder_;
};

}  // namespace zm::app
