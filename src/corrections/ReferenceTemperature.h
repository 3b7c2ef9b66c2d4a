#pragma once
// The reference temperature the resistances and ΔTmax are referred to.
// The operator chooses it (the edit, its presets, the stored setting).
// While the thermostat holds the fixture through a set-point run, the
// figures are referred to the ambient temperature the Z-meter measures
// there instead; once that ends (the run over or cancelled, the thermostat
// out of use) the operator's value is in force again. What is kept for the
// next start is always the operator's value, never a followed ambient.
#include <optional>

namespace zm {

class ReferenceTemperature {
public:
    explicit ReferenceTemperature(double operatorC = 20.0) : operatorC_(operatorC) {}

    // The value the figures are referred to now.
    double inForce() const { return followedC_.value_or(operatorC_); }
    // The operator's own value: the one to save.
    double operatorValue() const { return operatorC_; }
    bool following() const { return following_; }

    // The operator set a value; it is in force until the next ambient
    // followed.
    void setByOperator(double celsius) {
        operatorC_ = celsius;
        followedC_.reset();
    }
    // Following starts or ends; at its end the operator's value comes back.
    void setFollowing(bool on) {
        following_ = on;
        if (!on) followedC_.reset();
    }
    // An ambient temperature measured: in force while following, ignored
    // otherwise.
    void ambientMeasured(double celsius) {
        if (following_) followedC_ = celsius;
    }

private:
    double operatorC_;
    std::optional<double> followedC_;
    bool following_ = false;
};

}  // namespace zm
