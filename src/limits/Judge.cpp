/*
 * Forms four values for each judgeable channel: the resistance referred to the reference
 * temperature, and the mean of both polarities for the other three. Each value is rounded to its
 * check's decimals and compared with the enabled limits. The channel verdicts are then packed into
 * the mask.
 */
#include "limits/Judge.h"

#include <cmath>
#include <limits>

#include "common/NumberFormat.h"
#include "corrections/Results.h"

namespace zm::limits {

namespace {

bool judgeable(const ChannelResult& r) { return r.present && r.valid[0] && r.valid[1]; }

double mean(const std::array<double, kPolarityCount>& v) { return (v[0] + v[1]) / 2; }

// The four judged values of a channel, in the order of kAllChecks.
std::array<double, kCheckCount> judgedValues(const ChannelResult& r, const JudgeContext& context) {
    return {reducedResistance(r.resistance, context.ambientC, context.referenceC), mean(r.dTmax), mean(r.z),
            mean(r.timeConstant)};
}

bool channelFails(const ChannelResult& r, const LimitSet& limits, const JudgeContext& context) {
    // A wrong polarity fails the channel before any limit is looked at.
    if (context.polarityCheck && !r.polarityCorrect) return true;
    const auto values = judgedValues(r, context);
    for (Check check : kAllChecks) {
        const LimitCheck& limit = limits[check];
        if (!limit.enabled) continue;
        const double value = values[static_cast<std::size_t>(check)];
        // NaN or infinity must fail here, because outside() is false for NaN.
        if (!std::isfinite(value)) return true;
        // Example: a dTmax of 67.46 is judged as 67.5 and so fails a maximum of 67.4.
        if (limit.outside(roundToDecimals(value, checkInfo(check).decimals))) return true;
    }
    return false;
}

}  // namespace

double reducedResistance(double resistance, double ambientC, double referenceC) {
    // A resistance that cannot be referred is not a number.
    return referenceResistance(resistance, ambientC, referenceC).value_or(std::numeric_limits<double>::quiet_NaN());
}

Judgement judge(ChannelResults& results, const LimitSet& limits, const JudgeContext& context) {
    PassFailMask mask = 0;
    for (int channel = 0; channel < kChannelCount; ++channel) {
        ChannelResult& result = results[static_cast<std::size_t>(channel)];
        if (!judgeable(result)) continue;
        // Recalculation runs before judging, so the corrected dTmax and Z are the values compared.
        if (context.recalculate) context.recalculate(channel, result);
        const bool fails = channelFails(result, limits, context);
        mask = withVerdict(mask, channel, fails ? Verdict::Failed : Verdict::Passed);
    }
    return {mask, maskText(mask)};
}

}  // namespace zm::limits
