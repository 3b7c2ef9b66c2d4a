#pragma once
// A measurement's channel results as rows of the set-point run's results:
// the figures the history's add step hands over while the thermostat is in
// use.
#include <optional>
#include <vector>

#include "setpoint/RunResults.h"
#include "vocabulary/ChannelResult.h"

namespace zm::setpoint {

// Channel 0..9 of the program: R as measured (not reduced to the reference
// temperature), and the means of both polarities of dTmax, Z and the time
// constant. Nothing unless the channel was measured validly in both
// polarities.
std::optional<ChannelFigures> channelFigures(int channel, const ChannelResult& result);

// Every channel measured validly in both polarities, in channel order.
std::vector<ChannelFigures> completeChannelFigures(const ChannelResults& results);

}  // namespace zm::setpoint
