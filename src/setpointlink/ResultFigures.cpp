/*
 * Turns one measurement's per-channel results into figure rows, skipping any channel not measured
 * validly and averaging the two polarities.
 */
#include "setpointlink/ResultFigures.h"

namespace zm::setpoint {
namespace {

// Both polarities weigh the same: 2.0 and 3.0 give 2.5.
double mean(const std::array<double, kPolarityCount>& v) { return (v[0] + v[1]) / 2.0; }

}  // namespace

std::optional<ChannelFigures> channelFigures(int channel, const ChannelResult& result) {
    if (channel < 0 || channel >= kChannelCount || !measuredValidly(result)) return std::nullopt;
    ChannelFigures f;
    // Channels count from 1 in the figures: program channel 0 becomes 1.
    f.channel = channel + 1;
    f.R = result.resistance;
    f.DeltaT = mean(result.dTmax);
    f.Z = mean(result.z);
    f.Tau = mean(result.timeConstant);
    return f;
}

std::vector<ChannelFigures> completeChannelFigures(const ChannelResults& results) {
    std::vector<ChannelFigures> out;
    for (int ch = 0; ch < kChannelCount; ++ch)
        if (auto f = channelFigures(ch, results[ch])) out.push_back(*f);
    return out;
}

}  // namespace zm::setpoint
