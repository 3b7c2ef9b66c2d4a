#pragma once
// Shows the run presenter's state in the main window's widgets: status
// panes, ambient label, grid cells and marks, Measure caption and the trace
// chart. Results of a polarity come from the corrections as grid texts.
#include <optional>

#include "corrections/Recalculation.h"
#include "app/main/MainWindowLayout.h"
#include "app/main/StatusPanes.h"
#include "session/RunSession.h"

namespace zm::app {

class RunProgress;

// The run status pane's advice after a run with a time constant that
// stopped at the measuring time.
inline constexpr const char* kLongerTimeAdvice = "Tconst reached the measuring time: measure longer";

class RunScreen final : public RunSessionObserver {
public:
    RunScreen(const MainFormWidgets& widgets, const StatusPanes& panes, RunPresenter& presenter, RunProgress& progress);

    // Writes the cells of a recalculation into the grid.
    void applyGridUpdate(const GridUpdate& update);

    void statusTextChanged(const std::string& text) override;
    void countdownChanged(const std::string& text) override;
    void ambientChanged(double celsius) override;
    void resistancesChanged() override;
    void resultsChanged(int polarity) override;
    void chartCleared() override;
    void pointsAppended(int series, std::size_t first, std::size_t count) override;
    void measureControlsChanged() override;
    void runEnded(RunCommand state) override;

private:
    void showMarks();
    bool pinnedTimeConstant(int channel, int polarity) const;
    // Notes on the Tconst cells whose time constant stopped at the
    // measuring time.
    void markPinnedTimeConstants(int polarity);

    const MainFormWidgets& w_;
    const StatusPanes& panes_;
    RunPresenter& presenter_;
    RunProgress& progress_;
};

}  // namespace zm::app
