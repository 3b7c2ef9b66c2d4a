#pragma once
// The pass/fail judgement of the channel results against the enabled limits.
#include <functional>
#include <string>

#include "vocabulary/ChannelResult.h"
#include "limits/LimitChecks.h"
#include "limits/PassFailMask.h"

namespace zm::limits {

struct JudgeContext {
    double ambientC = 0.0;     // last reported ambient temperature
    double referenceC = 20.0;  // reference temperature of the resistance
    bool polarityCheck = false;
    // Recomputes a channel's corrected dTmax and Z of both polarities with
    // the corrections in force and stores them back into the record.
    std::function<void(int channel, ChannelResult&)> recalculate;
};

struct Judgement {
    PassFailMask mask = 0;
    std::string text;  // maskText(mask)
};

// Judges channels 0..9 in order. Channels not present, or without both
// polarities valid, are not judged (their bits stay 0). A judged channel
// fails an enabled check whose value cannot be formed (a dead module has
// no dTmax, a shorted one no Z). Judged values are rounded as the grid
// rounds what it shows (roundToDecimals), to 0.01 or 0.1.
Judgement judge(ChannelResults& results, const LimitSet& limits, const JudgeContext& context);

// Resistance referred to the reference temperature, as the grid shows it;
// NaN when it cannot be formed.
double reducedResistance(double resistance, double ambientC, double referenceC);

}  // namespace zm::limits
