#include "app/main/RunScreen.h"

#include "app/main/RunProgress.h"
#include "app/main/TMainForm.h"
#include "app/widgets/ChannelGrid.h"
#include "app/widgets/TraceChart.h"

namespace zm::app {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

RunScreen::RunScreen(TMainForm& form, RunPresenter& presenter, RunProgress& progress)
    : form_(form), presenter_(presenter), progress_(progress) {
    const TraceModel& model = presenter_.chart();
    form_.widgets().chart->setLabelProvider([&model](std::size_t index) {
        for (int s : {TraceModel::kSamplesFirst, TraceModel::kSamplesSecond})
            if (index < model.series(s).size()) return QString::fromStdString(model.series(s)[index].label);
        return QString();
    });
}

void RunScreen::applyGridUpdate(const GridUpdate& update) {
    ChannelGrid* grid = form_.widgets().grid;
    for (int ch = 0; ch < kChannelCount; ++ch)
        for (int column = 1; column < GridColumn::kGridColumns; ++column)
            if (const auto& text = update.rows[ch].cells[column]) grid->setCellText(column, ch + 1, qs(*text));
}

void RunScreen::statusTextChanged(const std::string& text) { form_.panes().status->setText(qs(text)); }

void RunScreen::countdownChanged(const std::string& text) {
    form_.panes().time->setText(qs(text));
    progress_.countdown(text);
}

void RunScreen::ambientChanged(const std::string& label) { form_.widgets().tamLabel->setText(qs(label)); }

void RunScreen::showMarks() {
    ChannelGrid* grid = form_.widgets().grid;
    for (int ch = 0; ch < kChannelCount; ++ch) grid->setErrorMark(ch, presenter_.errorMark(ch));
    grid->setSelectedChannel(presenter_.selectedChannel());
}

void RunScreen::resistancesChanged() {
    ChannelGrid* grid = form_.widgets().grid;
    for (int ch = 0; ch < kChannelCount; ++ch)
        if (presenter_.results()[ch].present) grid->setCellText(1, ch + 1, qs(presenter_.resistanceCell(ch)));
    showMarks();
}

void RunScreen::resultsChanged(int polarity) {
    showMarks();
    progress_.polarityDone(polarity);
}

void RunScreen::chartCleared() {
    TraceChart* chart = form_.widgets().chart;
    chart->clear(presenter_.chart().bottomMaximum());
    chart->setLabelTimeStep(static_cast<int>(presenter_.inputs().timeStep));
}

void RunScreen::pointsAppended(int series, std::size_t first, std::size_t count) {
    TraceChart* chart = form_.widgets().chart;
    const auto& points = presenter_.chart().series(series);
    const bool samples = series == TraceModel::kSamplesFirst || series == TraceModel::kSamplesSecond;
    for (std::size_t i = first; i < first + count && i < points.size(); ++i) {
        if (samples) chart->addSample(series, points[i].value);
        else chart->addFitPoint(series, points[i].value);
    }
    chart->setLeftMax(presenter_.chart().leftMaximum());
    if (samples && count == 1) progress_.sample(series, points.size());
}

void RunScreen::measureControlsChanged() {
    const MainFormWidgets& w = form_.widgets();
    w.measureBtn->setText(qs(presenter_.measureCaption()));
    w.grid->setEnabled(presenter_.gridEnabled());
    if (!presenter_.gridEnabled()) progress_.start(presenter_.inputs());
}

void RunScreen::runEnded(int) { progress_.finish(); }

}  // namespace zm::app
