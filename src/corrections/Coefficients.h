#pragma once
// The correction coefficient K of a channel and its three terms.
#include <optional>
#include <string>

#include "common/NumberFormat.h"
#include "corrections/CorrectionState.h"

namespace zm {

struct TermCoefficients {
    double k = 1.0;  // shown after "Default = ", kept with the history rows
    // The three terms that enter Z; 0 when off, not computed, or not given
    // by the record (UnusableTerms.h). Nothing when a term that is on cannot
    // be formed from this channel's measurement (a module resistance not
    // above the wires'): Z cannot be corrected then.
    std::optional<double> k1 = 0.0, k2 = 0.0, k3 = 0.0;
    bool computed = false;  // Default with a usable record: the captions follow these values

    bool usable() const { return k1 && k2 && k3; }
};

// A manual coefficient of 0 means "no correction" for multiplication.
double effectiveManualCoefficient(const CorrectionState& state);

// K, K1, K2, K3 for a channel of resistance `resistance` (Ohm).
TermCoefficients termCoefficients(const CorrectionState& state, const CorrectionInputs& in, bool channelPresent,
                                  double resistance);

// Captions of the Corrections tab for the current channel.
struct CorrectionCaptions {
    std::string total, interPellets, jouleHeating, leadingWires;
};
CorrectionCaptions correctionCaptions(const TermCoefficients& c, const NumberFormat& nf);
// What the record reading shows for the record of "Default".
CorrectionCaptions zeroCaptions();

}  // namespace zm
