/*
 * Checks, from the cooler record alone, the figures the term computations reject, and words each
 * failure for the operator. A Reasons object gathers the names of failing figures into a list of
 * zeros and a list of values below zero, in the order of the checks; phrases turns each list into
 * one phrase. One Reasons is built per term of the mode, unusableTerms keeps only the terms that
 * have phrases, and unusableTermsNotice writes one line for each kept term.
 */
#include "corrections/UnusableTerms.h"

#include <utility>

namespace zm {
namespace {

// The record figures the terms need, each with its name for the operator.
struct Figure {
    const char* name;
    double value;
};

class Reasons {
public:
    // A figure that must be above 0.
    Reasons& positive(const Figure& f) {
        // NaN is neither above 0 nor equal to it, so it is listed as below 0.
        if (!(f.value > 0)) (f.value == 0 ? zero_ : negative_).emplace_back(f.name);
        return *this;
    }
    // A figure that must not be below 0.
    Reasons& notNegative(const Figure& f) {
        // Only the ceramics thickness goes through this check, so a thickness of 0 passes.
        if (f.value < 0) negative_.emplace_back(f.name);
        return *this;
    }

    // "the wire length and the wire cross-section are 0", one phrase per kind.
    std::vector<std::string> phrases() const {
        std::vector<std::string> out;
        if (!zero_.empty()) out.push_back(listed(zero_) + (zero_.size() == 1 ? " is 0" : " are 0"));
        if (!negative_.empty()) out.push_back(listed(negative_) + (negative_.size() == 1 ? " is" : " are") + " below 0");
        return out;
    }

private:
    static std::string listed(const std::vector<std::string>& names) {
        std::string text;
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Names a, b, c become "a, b and c"; a single name stands alone.
            if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
            text += names[i];
        }
        return text;
    }

    std::vector<std::string> zero_, negative_;
};

Figure coldSideA(const CoolerRecord& r) { return {"the cold side size", r.coldA}; }
Figure coldSideB(const CoolerRecord& r) { return {"the cold side size", r.coldB}; }
Figure pelletA(const CoolerRecord& r) { return {"the pellets cross-section", r.pelletA}; }
Figure pelletB(const CoolerRecord& r) { return {"the pellets cross-section", r.pelletB}; }
Figure pelletHeight(const CoolerRecord& r) { return {"the pellets height", r.pelletHeight}; }
Figure wireLength(const CoolerRecord& r) { return {"the wire length", r.wireLength}; }
// The record holds the diameter; the editor shows the wire's cross-section.
Figure wireSection(const CoolerRecord& r) { return {"the wire cross-section", r.wireDiameter}; }

// Each figure is named once even when two of its values fail (a cold side
// of 0 x 0).
Reasons& positivePair(Reasons& reasons, const Figure& a, const Figure& b) {
    // a is tested if it fails, else b: a cold side of 0 × 5 lists a as 0, 5 × −1 lists b as below
    // 0, 0 × −1 lists only a, and 5 × 5 adds nothing.
    return reasons.positive(!(a.value > 0) ? a : b);
}

Reasons interPelletsSingleStage(const CoolerRecord& r) {
    Reasons reasons;
    positivePair(reasons, coldSideA(r), coldSideB(r));
    // The integer count is widened so it goes through the same test.
    reasons.positive({"the pellets number", static_cast<double>(r.pellets)});
    positivePair(reasons, pelletA(r), pelletB(r));
    return reasons;
}

Reasons interPelletsTwoStage(const CoolerRecord& r) {
    Reasons reasons;
    positivePair(reasons, {"the hot side size", r.hotA}, {"the hot side size", r.hotB});
    reasons.notNegative({"the ceramics thickness", r.ceramics});
    reasons.positive({"the pellets number of the cold stage", static_cast<double>(r.pellets)});
    reasons.positive({"the pellets number of the hot stage", static_cast<double>(r.hotPellets)});
    positivePair(reasons, pelletA(r), pelletB(r));
    reasons.positive(pelletHeight(r));
    return reasons;
}

Reasons jouleHeating(const CoolerRecord& r) {
    Reasons reasons;
    positivePair(reasons, coldSideA(r), coldSideB(r));
    reasons.positive({"the pellets number", static_cast<double>(r.pellets)});
    positivePair(reasons, pelletA(r), pelletB(r));
    reasons.positive(pelletHeight(r)).positive(wireLength(r)).positive(wireSection(r));
    return reasons;
}

Reasons leadingWires(const CoolerRecord& r) {
    Reasons reasons;
    reasons.positive(wireSection(r));
    return reasons;
}

}  // namespace

const char* termName(Term term) {
    switch (term) {
        case Term::InterPellets: return "Inter-pellets input";
        case Term::JouleHeating: return "Joule heating";
        case Term::LeadingWires: return "Leading wires";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

std::vector<UnusableTerm> unusableTerms(const CoolerRecord& record, CoolerMode mode) {
    const bool twoStage = mode == CoolerMode::TwoStage;
    std::vector<std::pair<Term, Reasons>> checked;
    checked.emplace_back(Term::InterPellets, twoStage ? interPelletsTwoStage(record) : interPelletsSingleStage(record));
    if (!twoStage) checked.emplace_back(Term::JouleHeating, jouleHeating(record));
    checked.emplace_back(Term::LeadingWires, leadingWires(record));

    std::vector<UnusableTerm> out;
    for (const auto& [term, reasons] : checked)
        if (auto phrases = reasons.phrases(); !phrases.empty()) out.push_back({term, std::move(phrases)});
    return out;
}

std::string unusableTermsNotice(const CorrectionInputs& in) {
    if (!in.geometryValid) return {};
    std::string notice;
    for (const UnusableTerm& u : unusableTerms(in.record, in.mode)) {
        if (!notice.empty()) notice += '\n';
        notice += std::string("Correction \"") + termName(u.term) + "\" is taken as 0: in the cooler type record ";
        // Example: single stage with wire diameter 0 and pellets height −1 gives for Joule heating
        // "… the wire cross-section is 0 and the pellets height is below 0.", with the zero phrase
        // first, followed by a second line for leading wires.
        for (std::size_t i = 0; i < u.reasons.size(); ++i) notice += (i > 0 ? " and " : "") + u.reasons[i];
        notice += '.';
    }
    return notice;
}

}  // namespace zm
