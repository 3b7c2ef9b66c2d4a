#pragma once
// Every run of the window that measured anything goes into the results
// database of the user folder ("results.sqlite"), also a run that ended in
// an error state, with its state. The writing is done by a thread of its
// own, so that no measurement waits for the database; what became of each
// write comes back to the user-interface thread. A write that fails leaves
// the run in the file queue and says so in the status bar, with the number
// of runs waiting; the queue is written at the start and with each later
// run. When Parameters.ini names the lab's results server, each run also
// goes into the server's outbox and is sent in the background; the status
// bar says "Results: N waiting for server" while any wait, with the reason
// in its tool tip. Without a user folder nothing is written.
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/main/QtUiInvoker.h"
#include "recording/BackgroundRecorder.h"
#include "recording/StoredRunBuilder.h"
#include "resultsserver/LabRecorder.h"
#include "session/RunSession.h"

namespace zm {
struct WorkerData;
}

namespace zm::app {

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
    void showStatus();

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
    std::string localStatus_, localReason_;
    // The lab's server, when there is one: owned by the recorder, which
    // ends before it; read for the waiting runs only.
    LabRecorder* lab_ = nullptr;
    QTimer serverPoll_;
    std::unique_ptr<BackgroundRecorder> recorder_;
};

}  // namespace zm::app
