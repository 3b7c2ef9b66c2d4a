/*
 * Recomputes the corrected Z and ΔTmax of the channels and turns them into grid cell texts. Each
 * entry point builds a Recalculator over the caller's objects. full() visits every present channel
 * in both polarities, and polarity() visits them in one only. Each writes z and dTmax back into
 * the ChannelResults and gathers cell texts, coefficient sets and the current channel's captions
 * into one GridUpdate, which is moved out at the end.
 */
#include "corrections/Recalculation.h"

#include <cmath>
#include <limits>

#include "corrections/Results.h"

namespace zm {
namespace {

// Marks a figure that could not be formed. cell() writes an empty text for it, and a mean that
// includes it comes out empty as well.
constexpr double kNotFormed = std::numeric_limits<double>::quiet_NaN();

std::string cell(double value, int precision, int decimals, const NumberFormat& nf) {
    return std::isfinite(value) ? formatFixed(value, precision, decimals, nf) : std::string();
}
std::string resultCell(double value, const NumberFormat& nf) { return cell(value, 3, 2, nf); }

// A plain average; each caller checks that both polarities are valid first.
double mean(const std::array<double, kPolarityCount>& v) { return (v[0] + v[1]) / 2; }

std::string checkText(const ChannelResult& r) { return r.polarityCorrect ? "OK" : "NOK"; }

// Shared by both recalculations: the channel's coefficients, and the tab's
// captions when it is the current channel.
class Recalculator {
public:
    Recalculator(ChannelResults& results, const CorrectionState& state, const CorrectionInputs& in,
                 const RecalculationOptions& options, const NumberFormat& nf)
        : results_(results), state_(state), in_(in), options_(options), nf_(nf) {}

    GridUpdate full() {
        for (int ch = 0; ch < kChannelCount; ++ch) {
            ChannelResult& r = results_[ch];
            if (!r.present) continue;
            RowUpdate& row = update_.rows[ch];
            const auto rRef = referenceResistance(r.resistance, in_.ambientC, in_.referenceC);
            // Column R is written for every present channel, even one with no valid polarity.
            row.cells[kColR] = rRef ? cell(*rRef, 4, 3, nf_) : std::string();
            if (r.valid[0] || r.valid[1]) {
                // correct() stores z and dTmax in results_ before writePolarity and writeMeans
                // read them.
                row.coefficients = coefficients(ch);
                for (int p = 0; p < kPolarityCount; ++p)
                    if (r.valid[p]) correct(ch, p, row.coefficients);
            }
            // Figures of a polarity this run did not measure validly (a
            // cancelled run, an invalid channel) are never shown: they would
            // be left over from an earlier run.
            for (int p = 0; p < kPolarityCount; ++p)
                if (r.valid[p]) writePolarity(r, row, p);
            if (r.valid[0] && r.valid[1]) writeMeans(r, row);
            if (options_.polarityCheck && r.valid[0]) row.cells[kColCheck] = checkText(r);
        }
        // update_ is moved out, so each Recalculator serves one call.
        return std::move(update_);
    }

    GridUpdate polarity(int p) {
        for (int ch = 0; ch < kChannelCount; ++ch) {
            ChannelResult& r = results_[ch];
            // A single-polarity update touches only channels measured validly in that polarity.
            if (!r.present || !r.valid[p]) continue;
            RowUpdate& row = update_.rows[ch];
            row.coefficients = coefficients(ch);
            correct(ch, p, row.coefficients);
            writePolarity(r, row, p);
            if (p == 0 && options_.polarityCheck) row.cells[kColCheck] = checkText(r);
            // Means need both polarities; p 1 is the second, and valid[1] already holds here.
            if (p == 1 && r.valid[0]) writeMeans(r, row);
        }
        return std::move(update_);
    }

private:
    bool twoStage() const { return in_.mode == CoolerMode::TwoStage; }

    TermCoefficients coefficients(int ch) {
        const ChannelResult& r = results_[ch];
        TermCoefficients c = termCoefficients(state_, in_, r.present, r.resistance);
        // Captions only for the computed Default coefficients of the current channel; each channel
        // is visited once per pass.
        if (c.computed && ch == options_.currentChannel) update_.captions = correctionCaptions(c, nf_);
        return c;
    }

    void correct(int ch, int p, const TermCoefficients& c) {
        ChannelResult& r = results_[ch];
        const auto z = correctedZ(state_, c, in_.ambientC, r.amplitude[p], r.ohmicVoltage[p]);
        // A Z that cannot be corrected leaves NaN in both z and dTmax; dTmax is NaN as well when
        // deltaTmax gives nothing.
        r.z[p] = z.value_or(kNotFormed);
        r.dTmax[p] = z ? deltaTmax(in_, *z).value_or(kNotFormed) : kNotFormed;
    }

    // ΔTmax (not in Two Stage), Z and Tconst of polarity p: columns of the
    // minus polarity for p = 0, of the plus polarity for p = 1.
    void writePolarity(const ChannelResult& r, RowUpdate& row, int p) const {
        // Two Stage leaves the ΔTmax columns untouched.
        if (!twoStage()) row.cells[p == 0 ? kColDTmaxMinus : kColDTmaxPlus] = resultCell(r.dTmax[p], nf_);
        row.cells[p == 0 ? kColZMinus : kColZPlus] = resultCell(r.z[p], nf_);
        row.cells[p == 0 ? kColTconstMinus : kColTconstPlus] = resultCell(r.timeConstant[p], nf_);
    }

    void writeMeans(const ChannelResult& r, RowUpdate& row) const {
        if (!twoStage()) row.cells[kColDTmax] = resultCell(mean(r.dTmax), nf_);
        row.cells[kColZ] = resultCell(mean(r.z), nf_);
        row.cells[kColTconst] = resultCell(mean(r.timeConstant), nf_);
    }

    ChannelResults& results_;
    const CorrectionState& state_;
    const CorrectionInputs& in_;
    const RecalculationOptions& options_;
    const NumberFormat& nf_;
    GridUpdate update_;
};

}  // namespace

GridUpdate fullRecalculation(ChannelResults& results, const CorrectionState& state, const CorrectionInputs& in,
                             const RecalculationOptions& options, const NumberFormat& nf) {
    return Recalculator(results, state, in, options, nf).full();
}

GridUpdate polarityUpdate(ChannelResults& results, int polarity, const CorrectionState& state,
                          const CorrectionInputs& in, const RecalculationOptions& options, const NumberFormat& nf) {
    // Any other polarity gives an empty update and leaves the results as they are.
    if (polarity != 0 && polarity != 1) return {};
    return Recalculator(results, state, in, options, nf).polarity(polarity);
}

}  // namespace zm
