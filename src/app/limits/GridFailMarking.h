#pragma once
// The channel grid's fail-marking hook for the limits: a cell of a failed
// channel is marked when its shown number lies outside an enabled check's
// limits, or when it reads "NOK" with the polarity check on.
#include <functional>

#include "app/widgets/ChannelGrid.h"
#include "common/NumberFormat.h"
#include "limits/LimitsTabModel.h"

namespace zm::app {

ChannelGrid::FailMarking limitsFailMarking(const limits::LimitsTabModel& model, const ChannelGrid& grid,
                                           std::function<bool()> polarityCheck, NumberFormat format);

}  // namespace zm::app
