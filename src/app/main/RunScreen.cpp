/*
 * Observes the run session and copies the presenter's state into the main window: status and time
 * panes, ambient label, grid cells, error marks and notes, the Measure caption and the trace
 * chart. It mostly reads the presenter again on each notification instead of the notification's
 * arguments. The same notifications drive RunProgress: single chart samples, the first polarity's
 * results, the countdown and the end of the run.
 */
#include "app/main/RunScreen.h"

#include "app/main/RunProgress.h"
#include "app/widgets/ChannelGrid.h"
#include "app/widgets/SerialColumn.h"
#include "app/widgets/TraceChart.h"
#include "vocabulary/RunCommand.h"

namespace zm::app {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
// 8 + polarity gives the column of each polarity's Tconst cell; column 10 holds their mean.
constexpr int kTconstMinusColumn = 8;
constexpr int kTconstMeanColumn = 10;
}  // namespace

RunScreen::RunScreen(const MainFormWidgets& widgets, const StatusPanes& panes, RunPresenter& presenter,
                     RunProgress& progress)
    : w_(widgets), panes_(panes), presenter_(presenter), progress_(progress) {}

void RunScreen::applyGridUpdate(const GridUpdate& update) {
    ChannelGrid* grid = w_.grid;
    // Column 0 is skipped and rows are 1-based, so channel ch goes to row ch + 1; only cells the
    // update carries text for are written, the others keep what they show.
    for (int ch = 0; ch < kChannelCount; ++ch)
        for (int column = 1; column < GridColumn::kGridColumns; ++column)
            if (const auto& text = update.rows[ch].cells[column]) grid->setCellText(column, ch + 1, qs(*text));
}

void RunScreen::statusTextChanged(const std::string& text) { panes_.status->setText(qs(text)); }

void RunScreen::countdownChanged(const std::string& text) {
    panes_.time->setText(qs(text));
    // The time pane takes the presenter's text, the progress bar its figure in milliseconds.
    progress_.countdown(presenter_.countdownMs());
}

void RunScreen::ambientChanged(double) { w_.tamLabel->setText(qs(presenter_.tamLabel())); }

void RunScreen::showMarks() {
    ChannelGrid* grid = w_.grid;
    // The marks of every channel are refreshed together with the selected channel.
    for (int ch = 0; ch < kChannelCount; ++ch) grid->setErrorMark(ch, presenter_.errorMark(ch));
    grid->setSelectedChannel(presenter_.selectedChannel());
}

void RunScreen::resistancesChanged() {
    ChannelGrid* grid = w_.grid;
    for (int ch = 0; ch < kChannelCount; ++ch)
        if (presenter_.results()[ch].present) grid->setCellText(1, ch + 1, qs(presenter_.resistanceCell(ch)));
    showMarks();
}

// A time constant equal to the measuring time is where the fit stopped
// without finding its optimum: the voltage had not settled in that time.
bool RunScreen::pinnedTimeConstant(int channel, int polarity) const {
    // The test is exact equality: with a measuring time of 30 a Tconst of exactly 30.0 is pinned,
    // 29.99 is not; a measuring time of 0 pins nothing.
    const ChannelResult& r = presenter_.results()[channel];
    const int measuringTime = presenter_.inputs().measuringTime;
    return r.present && r.valid[polarity] && measuringTime > 0 &&
           r.timeConstant[polarity] == static_cast<double>(measuringTime);
}

void RunScreen::markPinnedTimeConstants(int polarity) {
    ChannelGrid* grid = w_.grid;
    const QString note =
        QStringLiteral("Tconst equals the measuring time (%1 s): the voltage had not settled, so the fit found no "
                       "time constant. Measure longer.")
            .arg(presenter_.inputs().measuringTime);
    for (int ch = 0; ch < kChannelCount; ++ch) {
        const bool pinned = pinnedTimeConstant(ch, polarity);
        // An empty note clears a mark left by an earlier run.
        grid->setCellNote(kTconstMinusColumn + polarity, ch + 1, pinned ? note : QString());
        if (polarity == 1) {
            // The mean is shown only when both polarities are valid.
            const ChannelResult& r = presenter_.results()[ch];
            // The mean cell is noted when both polarities are valid and either of them is pinned.
            const bool either = r.valid[0] && r.valid[1] && (pinned || pinnedTimeConstant(ch, 0));
            grid->setCellNote(kTconstMeanColumn, ch + 1, either ? note : QString());
        }
    }
}

void RunScreen::resultsChanged(int polarity) {
    showMarks();
    markPinnedTimeConstants(polarity);
    // The first polarity's results give the wait between the polarities, which RunProgress then
    // adds to its total.
    if (polarity == 0) progress_.firstPolarityDone(presenter_.expectedWaitSeconds());
}

void RunScreen::chartCleared() {
    TraceChart* chart = w_.chart;
    // A cleared chart takes the presenter's new bottom maximum and the label step of the time-step
    // edit.
    chart->clear(presenter_.chart().bottomMaximum());
    chart->setLabelTimeStep(presenter_.inputs().timeStep);
}

void RunScreen::pointsAppended(int series, std::size_t first, std::size_t count) {
    TraceChart* chart = w_.chart;
    const auto& points = presenter_.chart().series(series);
    const bool samples = series == TraceModel::kSamplesFirst || series == TraceModel::kSamplesSecond;
    // Also bounded by points.size(), so a range reaching past the series is cut short.
    for (std::size_t i = first; i < first + count && i < points.size(); ++i) {
        if (samples) chart->addSample(series, points[i].value);
        else chart->addFitPoint(series, points[i].value);
    }
    chart->setLeftMax(presenter_.chart().leftMaximum());
    // Progress moves on single-sample appends only, and the series' whole size is passed as the
    // number of samples taken.
    if (samples && count == 1) progress_.sample(series, points.size());
}

void RunScreen::measureControlsChanged() {
    const MainFormWidgets& w = w_;
    w.measureBtn->setText(qs(presenter_.measureCaption()));
    w.grid->setEnabled(presenter_.gridEnabled());
    // The serials belong to the run under way: one typed now would be
    // stored with it, or cleared after it.
    w.serials->setEnabled(presenter_.gridEnabled());
    // A new run: the advice of the last one goes.
    if (!presenter_.gridEnabled()) panes_.status->setText(qs(presenter_.statusText()));
}

void RunScreen::runEnded(RunCommand state) {
    // Progress always ends; the advice replaces the status only after a Finished run whose grid
    // holds notes.
    progress_.finish();
    if (state == RunCommand::Finished && w_.grid->hasNotes())
        panes_.status->setText(QString::fromLatin1(kLongerTimeAdvice));
}

}  // namespace zm::app
