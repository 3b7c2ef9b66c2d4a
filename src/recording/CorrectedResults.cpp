/*
 * Runs the polarity update for each polarity to collect the correction coefficient. It then reads
 * each present channel's figures back from the records, giving per-polarity values only for
 * measured polarities and means only when both exist.
 */
#include "recording/CorrectedResults.h"

#include <cmath>

#include "corrections/Recalculation.h"
#include "corrections/Results.h"

namespace zm {
namespace {

// Non-finite numbers become nothing rather than a figure.
Figure finite(double v) { return std::isfinite(v) ? Figure(v) : std::nullopt; }

Figure mean(const std::array<Figure, kPolarityCount>& v) {
    // Example: a Z of 2.4 in one polarity and nothing in the other gives no mean.
    return v[0] && v[1] ? Figure((*v[0] + *v[1]) / 2) : std::nullopt;
}

// The values of polarity `pol` when it was measured.
std::array<Figure, kPolarityCount> perPolarity(const ChannelResult& r, const std::array<double, kPolarityCount>& v) {
    std::array<Figure, kPolarityCount> out{};
    for (int pol = 0; pol < kPolarityCount; ++pol)
        if (r.present && r.valid[pol]) out[pol] = finite(v[pol]);
    return out;
}

}  // namespace

CorrectedResults applyCorrections(ChannelResults& results, const CorrectionState& state,
                                  const CorrectionInputs& inputs) {
    // Only numbers are wanted here: the grid's texts and captions are dropped.
    const NumberFormat nf = NumberFormat::invariant();
    const RecalculationOptions options{};
    CorrectedResults out{};
    for (int pol = 0; pol < kPolarityCount; ++pol) {
        const GridUpdate update = polarityUpdate(results, pol, state, inputs, options, nf);
        for (int ch = 0; ch < kChannelCount; ++ch)
            if (results[ch].present && results[ch].valid[pol]) out[ch].coefficient = update.rows[ch].coefficients.k;
    }
    for (int ch = 0; ch < kChannelCount; ++ch) {
        const ChannelResult& r = results[ch];
        if (!r.present) continue;
        CorrectedChannel& c = out[ch];
        // R_ref depends only on the channel being present, not on either polarity being valid.
        c.rRef = referenceResistance(r.resistance, inputs.ambientC, inputs.referenceC);
        c.z = perPolarity(r, r.z);
        c.dtmax = perPolarity(r, r.dTmax);
        c.zMean = mean(c.z);
        c.dtmaxMean = mean(c.dtmax);
        c.timeConstant = perPolarity(r, r.timeConstant);
        c.timeConstantMean = mean(c.timeConstant);
    }
    return out;
}

}  // namespace zm
