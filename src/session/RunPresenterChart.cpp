// The chart side of the worker's calls: live samples, fitted curves and the
// redraw of a channel's stored traces.
#include <algorithm>
#include <cmath>

#include "session/RunPresenter.h"

namespace zm {

// Seconds from the sample index and the step in milliseconds, e.g. sample 25 at a 40 ms step gives
// 25 × 40 / 1000 = 1 s, formatted by formatFixed(…, 3, 2) in the window's number format.
std::string RunPresenter::timeLabel(int sampleIndex, int timeStep) const {
    return formatFixed(static_cast<double>(sampleIndex * timeStep) / 1000.0, 3, 2, nf_);
}

// Appends one point and tells each view that point's index, which is the series size minus one.
void RunPresenter::appendSample(int series, double value, std::string label) {
    chart_.append(series, value, std::move(label));
    const std::size_t last = chart_.series(series).size() - 1;
    notify([&](RunView& v) { v.pointsAppended(series, last, 1); });
}

// Plots the sample the worker just stored for the selected channel at index sampleCount. Polarity
// 0 goes to the first sample series and any other polarity to the second; the left maximum is
// raised before the point is added.
void RunPresenter::syncPlotSample(WorkerData& worker) {
    const int pol = worker.polarity;
    const int index = worker.sampleCount;
    const double ua = worker.store[worker.params.selectedChannel].ua[pol][index];
    chart_.raiseLeftMaximum(ua);
    appendSample(pol == 0 ? TraceModel::kSamplesFirst : TraceModel::kSamplesSecond, ua,
                 timeLabel(index, worker.params.timeStep()));
}

// Draws amplitude × (1 − e^(−t/tau)) at t = k steps for k = 1 … samplesPerPolarity, with no
// labels; e.g. at t = tau a point lies at about 0.632 of the amplitude. Views hear one
// notification for the whole block of points.
void RunPresenter::appendFitCurve(const WorkerData& worker, int pol) {
    const auto& channel = worker.store[worker.params.selectedChannel];
    const int series = pol == 0 ? TraceModel::kFitFirst : TraceModel::kFitSecond;
    const std::size_t first = chart_.series(series).size();
    const double step = worker.params.plan.stepSeconds();
    const double tau = channel.timeConstant[pol];
    const double amplitude = channel.amplitude[pol];
    // t = k steps rather than a running sum, so rounding cannot drop the
    // point at the measuring time.
    const int points = worker.params.samplesPerPolarity();
    for (int k = 1; k <= points; ++k) {
        const double t = k * step;
        chart_.append(series, (1.0 - std::exp(-t / tau)) * amplitude);
    }
    const std::size_t count = chart_.series(series).size() - first;
    notify([&](RunView& v) { v.pointsAppended(series, first, count); });
}

// Only a polarity whose fit is valid gets a curve.
void RunPresenter::syncPlotFit(WorkerData& worker) {
    const int pol = worker.polarity;
    if (worker.store[worker.params.selectedChannel].valid[pol]) appendFitCurve(worker, pol);
}

// The chart is emptied and the views told before the check, so an absent channel or an invalid
// first polarity leaves a blank chart.
void RunPresenter::syncRedrawTraces(WorkerData& worker) {
    chart_.clear(0);
    notify([](RunView& v) { v.chartCleared(); });
    const auto& p = worker.params;
    const auto& channel = worker.store[p.selectedChannel];
    if (!channel.present || !channel.valid[0]) return;

    // Capped at kMaxSamples, however many samples the plan asks for.
    const int count = std::min(p.samplesPerPolarity(), kMaxSamples);
    for (int i = 0; i < count; ++i) {
        const double first = channel.ua[0][i];
        const double second = channel.ua[1][i];
        // The second polarity's value is offered to the maximum only when the first did not raise
        // it.
        if (!chart_.raiseLeftMaximum(first)) chart_.raiseLeftMaximum(second);
        const std::string label = timeLabel(i, p.timeStep());
        chart_.append(TraceModel::kSamplesFirst, first, label);
        chart_.append(TraceModel::kSamplesSecond, second, label);
    }
    // One notification per series covers every point from index 0, instead of one per point.
    notify([&](RunView& v) {
        v.pointsAppended(TraceModel::kSamplesFirst, 0, count);
        v.pointsAppended(TraceModel::kSamplesSecond, 0, count);
    });
    appendFitCurve(worker, 0);
    appendFitCurve(worker, 1);
}

}  // namespace zm
