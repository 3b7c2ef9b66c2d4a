/*
 * Runs scripted sessions against a ReferenceTemperature built with an operator value of 22.5.
 * setFollowing starts or ends a run, ambientMeasured reports the ambient, and setByOperator types
 * a value. After each script, both the value in force and the operator's value are compared.
 */
#include "corrections/ReferenceTemperature.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace zm {
namespace {

// Each case: the steps of a session and the value in force and the
// operator's value after them.
TEST(ReferenceTemperature, FollowsTheAmbientOnlyWhileFollowingAndNeverKeepsIt) {
    using Step = std::function<void(ReferenceTemperature&)>;
    const Step follow = [](ReferenceTemperature& r) { r.setFollowing(true); };
    const Step stop = [](ReferenceTemperature& r) { r.setFollowing(false); };
    // Each factory captures the temperature by value, so every Step it makes replays the same
    // number.
    const auto ambient = [](double c) { return Step([c](ReferenceTemperature& r) { r.ambientMeasured(c); }); };
    const auto typed = [](double c) { return Step([c](ReferenceTemperature& r) { r.setByOperator(c); }); };
    const struct {
        const char* name;
        std::vector<Step> steps;
        double inForce, operatorValue;
    } cases[] = {
        {"no run", {ambient(24.9)}, 22.5, 22.5},
        {"following, before the first ambient", {follow}, 22.5, 22.5},
        {"following", {follow, ambient(25.0), ambient(35.0)}, 35.0, 22.5},
        {"after the run", {follow, ambient(25.0), ambient(35.0), stop}, 22.5, 22.5},
        {"an ambient after the run", {follow, ambient(35.0), stop, ambient(24.0)}, 22.5, 22.5},
        {"typed during the run", {follow, ambient(35.0), typed(30.0)}, 30.0, 30.0},
        {"typed, then the next set point", {follow, ambient(35.0), typed(30.0), ambient(45.0)}, 45.0, 30.0},
        {"typed during the run, after it", {follow, ambient(35.0), typed(30.0), ambient(45.0), stop}, 30.0, 30.0},
        {"a second run", {follow, ambient(35.0), stop, follow, ambient(50.0)}, 50.0, 22.5},
    };
    // Each case starts from a new object, so no state passes between cases. For example, "typed,
    // then the next set point" ends with 45 in force while the operator keeps 30, and stopping
    // then falls back to 30.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReferenceTemperature reference(22.5);
        for (const Step& step : c.steps) step(reference);
        EXPECT_DOUBLE_EQ(reference.inForce(), c.inForce);
        EXPECT_DOUBLE_EQ(reference.operatorValue(), c.operatorValue);
    }
}

}  // namespace
}  // namespace zm
