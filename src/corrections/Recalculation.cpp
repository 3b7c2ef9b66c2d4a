#include "corrections/Recalculation.h"

#include <cmath>
#include <limits>

#include "corrections/Results.h"

namespace zm {
namespace {

constexpr double kNotFormed = std::numeric_limits<double>::quiet_NaN();

std::string cell(double value, int precision, int decimals, const NumberFormat& nf) {
    return std::isfinite(value) ? formatFixed(value, precision, decimals, nf) : std::string();
}
std::string resultCell(double value, const NumberFormat& nf) { return cell(value, 3, 2, nf); }

double mean(const std::array<double, kPolarityCount>& v) { return (v[0] + v[1]) / 2; }

std::string checkText(const ChannelResult& r) { return r.heaterCheck ? "OK" : "NOK"; }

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
            row.cells[kColR] = rRef ? cell(*rRef, 4, 3, nf_) : std::string();
            if (r.valid[0] && r.valid[1]) {
                row.coefficients = coefficients(ch);
                correct(ch, 0, row.coefficients);
                correct(ch, 1, row.coefficients);
            }
            if (!twoStage()) {
                row.cells[kColDTmaxMinus] = resultCell(r.dTmax[0], nf_);
                row.cells[kColDTmaxPlus] = resultCell(r.dTmax[1], nf_);
                row.cells[kColDTmax] = resultCell(mean(r.dTmax), nf_);
            }
            row.cells[kColZMinus] = resultCell(r.z[0], nf_);
            row.cells[kColZPlus] = resultCell(r.z[1], nf_);
            row.cells[kColZ] = resultCell(mean(r.z), nf_);
            writeTimeConstants(r, row, 0);
            writeTimeConstants(r, row, 1);
            if (options_.polarityCheck) row.cells[kColCheck] = checkText(r);
        }
        return std::move(update_);
    }

    GridUpdate polarity(int p) {
        for (int ch = 0; ch < kChannelCount; ++ch) {
            ChannelResult& r = results_[ch];
            if (!r.present || !r.valid[p]) continue;
            RowUpdate& row = update_.rows[ch];
            row.coefficients = coefficients(ch);
            correct(ch, p, row.coefficients);
            if (p == 0) {
                if (!twoStage()) row.cells[kColDTmaxMinus] = resultCell(r.dTmax[0], nf_);
                row.cells[kColZMinus] = resultCell(r.z[0], nf_);
                writeTimeConstants(r, row, 0);
                if (options_.polarityCheck) row.cells[kColCheck] = checkText(r);
            } else {
                if (!twoStage()) {
                    row.cells[kColDTmaxPlus] = resultCell(r.dTmax[1], nf_);
                    row.cells[kColDTmax] = resultCell(mean(r.dTmax), nf_);
                }
                row.cells[kColZPlus] = resultCell(r.z[1], nf_);
                row.cells[kColZ] = resultCell(mean(r.z), nf_);
                writeTimeConstants(r, row, 1);
            }
        }
        return std::move(update_);
    }

private:
    bool twoStage() const { return in_.mode == CoolerMode::TwoStage; }

    TermCoefficients coefficients(int ch) {
        const ChannelResult& r = results_[ch];
        TermCoefficients c = termCoefficients(state_, in_, r.present, r.resistance);
        if (c.computed && ch == options_.currentChannel) update_.captions = correctionCaptions(c, nf_);
        return c;
    }

    void correct(int ch, int p, const TermCoefficients& c) {
        ChannelResult& r = results_[ch];
        const auto z = correctedZ(state_, c, in_.ambientC, r.amplitude[p], r.ohmicVoltage[p]);
        r.z[p] = z.value_or(kNotFormed);
        r.dTmax[p] = z ? deltaTmax(in_, *z).value_or(kNotFormed) : kNotFormed;
    }

    // Tconst- / Tconst+ for polarity 0 / 1; the mean comes with polarity 1.
    void writeTimeConstants(const ChannelResult& r, RowUpdate& row, int p) const {
        if (p == 0) {
            row.cells[kColTconstMinus] = resultCell(r.timeConstant[0], nf_);
            return;
        }
        row.cells[kColTconstPlus] = resultCell(r.timeConstant[1], nf_);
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
    if (polarity != 0 && polarity != 1) return {};
    return Recalculator(results, state, in, options, nf).polarity(polarity);
}

}  // namespace zm
