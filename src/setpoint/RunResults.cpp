/*
 * Keeps a run's results as rows rounded to two decimals and remembers every channel that has ever
 * had a row. add appends rows in the order the span gives them. reportData then walks the enabled
 * channels in number order and copies each channel's rows into a series. Over all channels it
 * widens one shared range per quantity, and only after the last channel does it turn each range
 * into axis limits.
 */
#include "setpoint/RunResults.h"

#include <algorithm>
#include <cmath>

#include "common/NumberFormat.h"

namespace zm::setpoint {

namespace {

double twoDecimals(double v) { return roundToDecimals(v, 2); }

// Starting from smallest 1000 and largest 0, figures 2 and 4 leave smallest 2 and largest 4.
void widen(QuantityAxis& axis, double v) {
    // Comparisons are false for not-a-number: such figures leave the range alone.
    if (v > axis.largest) axis.largest = v;
    if (v < axis.smallest) axis.smallest = v;
}

// With smallest 2 and largest 4 the span is 2, so maximum is 6.1 and minimum -0.1, raised to 0. An
// axis that no finite figure widened keeps 1000 and 0, which gives limits of 0 to 1050.
void setLimits(QuantityAxis& axis) {
    const double span = std::fabs(axis.largest - axis.smallest);
    axis.maximum = axis.largest + 1.05 * span;
    axis.minimum = axis.smallest - 1.05 * span;
    // R, dTmax, Z and Tau cannot be negative: the margin below stops at 0,
    // unless a (faulty) negative figure has to stay in view.
    if (axis.smallest >= 0.0) axis.minimum = std::max(axis.minimum, 0.0);
}

}  // namespace

std::size_t RunResults::add(double referenceTemperature, std::span<const ChannelFigures> channels) {
    std::size_t added = 0;
    for (const ChannelFigures& c : channels) {
        // A channel outside 1..10 adds no row, marks no channel and takes no row number.
        if (c.channel < 1 || c.channel > kResultChannels) continue;
        enabled_[static_cast<std::size_t>(c.channel - 1)] = true;
        rows_.push_back(ResultRow{nextId_++, c.channel, twoDecimals(referenceTemperature), twoDecimals(c.R),
                                  twoDecimals(c.DeltaT), twoDecimals(c.Z), twoDecimals(c.Tau)});
        // The last accepted channel of the span decides which channel reportAvailable counts.
        lastChannel_ = c.channel;
        ++added;
    }
    return added;
}

void RunResults::clear() {
    rows_.clear();
    nextId_ = 1;
}

std::vector<ResultRow> RunResults::rowsOf(int channel) const {
    std::vector<ResultRow> out;
    for (const ResultRow& r : rows_)
        if (r.Channel == channel) out.push_back(r);
    return out;
}

bool RunResults::channelEnabled(int channel) const {
    return channel >= 1 && channel <= kResultChannels && enabled_[static_cast<std::size_t>(channel - 1)];
}

std::vector<int> RunResults::enabledChannels() const {
    std::vector<int> out;
    for (int ch = 1; ch <= kResultChannels; ++ch)
        if (channelEnabled(ch)) out.push_back(ch);
    return out;
}

// Only the last channel's rows count: if channels 1 and 2 were handed over together three times
// with 2 last, channel 2 holds three rows and the report is available.
bool RunResults::reportAvailable() const {
    std::size_t count = 0;
    for (const ResultRow& r : rows_)
        if (r.Channel == lastChannel_) ++count;
    return count > 2;
}

// Returns early with no series and all limits 0 when there are no rows; a channel enabled before a
// clear but without rows since then gives an empty series.
ReportData reportData(const RunResults& results) {
    ReportData data;
    if (results.rows().empty()) return data;
    for (int channel : results.enabledChannels()) {
        ChannelSeries s;
        s.channel = channel;
        for (const ResultRow& r : results.rowsOf(channel)) {
            s.TSet.push_back(r.TSet);
            s.R.push_back(r.R);
            s.DeltaT.push_back(r.DeltaT);
            s.Z.push_back(r.Z);
            s.Tau.push_back(r.Tau);
            widen(data.R, r.R);
            widen(data.DeltaT, r.DeltaT);
            widen(data.Z, r.Z);
            widen(data.Tau, r.Tau);
        }
        data.series.push_back(std::move(s));
    }
    // The limits are set only here, so each quantity shares one axis across every channel drawn.
    for (QuantityAxis* axis : {&data.R, &data.DeltaT, &data.Z, &data.Tau}) setLimits(*axis);
    return data;
}

}  // namespace zm::setpoint
