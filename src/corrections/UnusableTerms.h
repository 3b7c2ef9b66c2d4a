#pragma once
// Correction terms that a cooler type record cannot give, whatever the
// module measured: a size, pellets number or wire figure that is 0 or below.
// Such a term counts as 0 for every channel (Z of the batch is still
// corrected by the others), and the operator is told once, when the record
// is read, which term that is and why.
#include <string>
#include <vector>

#include "corrections/CorrectionState.h"

namespace zm {

enum class Term { InterPellets, JouleHeating, LeadingWires };

// "Inter-pellets input", "Joule heating", "Leading wires": as on the
// Corrections tab.
const char* termName(Term term);

struct UnusableTerm {
    Term term;
    // What in the record spoils it, in the words of the TEC base editor:
    // "the wire length is 0", "the pellets height is below 0".
    std::vector<std::string> reasons;
};

// The terms of the cooler mode that `record` cannot give, in the order
// inter-pellets input, Joule heating, leading wires. Two Stage has no
// Joule heating term.
std::vector<UnusableTerm> unusableTerms(const CoolerRecord& record, CoolerMode mode);

// One line per unusable term, for example
//   Correction "Leading wires" is taken as 0: in the cooler type record the
//   wire cross-section is 0.
// joined by "\n"; empty when every term can be given, and when no usable
// record is loaded (the corrections are off then anyway).
std::string unusableTermsNotice(const CorrectionInputs& in);

}  // namespace zm
