/*
 * Forms a channel's coefficient K from the operator's choice. Default builds 1 + K1 − K2 + K3 from
 * the term functions, Manual takes the typed coefficient, and None returns the neutral struct. The
 * captions of the Corrections tab are formatted from that result.
 */
#include "corrections/Coefficients.h"

#include "corrections/Terms.h"
#include "corrections/UnusableTerms.h"

namespace zm {
namespace {

bool on(short flag) { return flag == 1; }

std::string coefficientText(const std::optional<double>& v, const NumberFormat& nf) {
    return v ? formatFixed(*v, 5, 5, nf) : std::string();
}

TermCoefficients defaultCoefficients(const TermFlags& flags, const CorrectionInputs& in, double resistance) {
    TermCoefficients c;
    c.computed = true;
    const bool twoStage = in.mode == CoolerMode::TwoStage;
    c.k1 = twoStage ? terms::interPelletsTwoStage(in.record, in.ambientC)
                    : terms::interPelletsSingleStage(in.record, in.ambientC);
    // In Two Stage, Joule heating is 0 rather than computed.
    c.k2 = twoStage ? std::optional<double>(0.0) : terms::jouleHeating(in.record, in, resistance);
    c.k3 = terms::leadingWires(in.record, resistance);
    // A term the record cannot give counts as 0 for every channel (the
    // operator is told when the record is read); one the measurement of this
    // channel cannot give leaves the channel without a corrected Z.
    for (const UnusableTerm& u : unusableTerms(in.record, in.mode))
        (u.term == Term::InterPellets ? c.k1 : u.term == Term::JouleHeating ? c.k2 : c.k3) = 0.0;

    // A term that is off counts as 0 even when it could not be formed.
    std::optional<double> k = 1.0;
    // A term that cannot be formed empties k. K then falls back to 1 while the empty term stays
    // empty, so usable() is false. For example, K1 0.02, K2 0.01 and K3 0.005 give K = 1.015.
    const auto add = [&k](const std::optional<double>& term, double sign) {
        k = (k && term) ? std::optional<double>(*k + sign * *term) : std::nullopt;
    };
    if (on(flags.interPellets)) add(c.k1, +1); else c.k1 = 0.0;
    if (on(flags.jouleHeating)) add(c.k2, -1); else c.k2 = 0.0;
    if (on(flags.leadingWires)) add(c.k3, +1); else c.k3 = 0.0;
    c.k = k.value_or(1.0);
    return c;
}

}  // namespace

double effectiveManualCoefficient(const CorrectionState& state) {
    // Only for multiplication; a manual 0 with addition stays 0.
    if (state.manualCoefficient == 0 && state.operand == ManualOperand::Multiplication) return 1.0;
    return state.manualCoefficient;
}

TermCoefficients termCoefficients(const CorrectionState& state, const CorrectionInputs& in, bool channelPresent,
                                  double resistance) {
    switch (state.choice) {
        case CorrectionChoice::Default:
            // Invalid geometry or an absent channel gives the neutral struct: K 1, terms 0, not
            // computed.
            if (!in.geometryValid || !channelPresent) return {};
            return defaultCoefficients(state.flags, in, resistance);
        case CorrectionChoice::Manual: {
            TermCoefficients c;
            c.k = effectiveManualCoefficient(state);
            return c;
        }
        case CorrectionChoice::None:
            break;
    }
    return {};
}

CorrectionCaptions correctionCaptions(const TermCoefficients& c, const NumberFormat& nf) {
    const bool all = c.usable();
    // The total is shown empty unless all three terms were formed, even though c.k holds 1 then.
    return {"Default = " + (all ? formatFixed(c.k, 5, 5, nf) : std::string()),
            "Inter-pellets input = " + coefficientText(c.k1, nf), "Joule heating = " + coefficientText(c.k2, nf),
            "Leading wires = " + coefficientText(c.k3, nf)};
}

CorrectionCaptions zeroCaptions() {
    return {"Default = 0", "Inter-pellets input = 0", "Joule heating = 0", "Leading wires = 0"};
}

}  // namespace zm
