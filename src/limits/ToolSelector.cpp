#include "limits/ToolSelector.h"

#include <climits>

#include "common/NumberFormat.h"

namespace zm::limits {

ToolImages toolImages(Tool tool, bool thermostatInUse) {
    ToolImages images;
    images.heater = tool == Tool::Heater;
    images.fan = tool == Tool::Fan && thermostatInUse;
    images.fanRed = tool == Tool::Fan && !thermostatInUse;
    return images;
}

int heaterPeriodFromInput(std::string_view text, int currentSec) {
    // A period below one second would make the worker count the heating
    // samples negative or empty, so it is refused like any other bad text.
    const auto value = parseInteger(text);
    if (!value || *value < 1 || *value > INT_MAX) return currentSec;
    return static_cast<int>(*value);
}

ToolSelectionEffects ToolSelector::select(Tool tool, CoolerMode coolerMode, bool thermostatWindowVisible) {
    ToolSelectionEffects effects;
    tab_.detachClickHandling();
    tab_.setAllControlsEnabled(tool != Tool::Fan);
    if (coolerMode == CoolerMode::TwoStage) tab_.setBoxEnabled(Check::DTmax, false);
    if (tool == Tool::Fan) disableLimitsForFan();
    else restoreLimits();
    effects.takeThermostatOutOfUse = thermostatWindowVisible && tool != Tool::Fan;
    return effects;
}

void ToolSelector::disableLimitsForFan() {
    // Click handling is detached: the flags keep their values for later.
    for (Check check : kAllChecks) tab_.setBoxChecked(check, false);
    tab_.setTabEnabled(false);
    tab_.setTabImage(kTabImageNoChecks);
}

void ToolSelector::restoreLimits() {
    tab_.attachClickHandling();
    for (Check check : kAllChecks) {
        tab_.detachClickHandling();
        tab_.setBoxChecked(check, tab_.limits()[check].enabled);
        tab_.attachClickHandling();
        tab_.runClickHandling(check);
    }
    tab_.setTabEnabled(true);
    // The image tells whether any check is active, so it follows the flags
    // rather than always showing "active".
    tab_.setTabImage(tab_.imageForFlags());
}

void ToolSelector::loadTimers(const ToolTimers& timers) {
    timers_ = timers;
    polarityCheckPeriod_ = timers_.heaterSec;
}

void ToolSelector::finishHeaterProperties(std::string_view enteredText) {
    timers_.heaterSec = heaterPeriodFromInput(enteredText, timers_.heaterSec);
    finishProperties();
}

void ToolSelector::finishFanProperties(double fanSeconds, double settleSeconds) {
    timers_.fanSec = static_cast<int>(fanSeconds);
    timers_.setpointSec = static_cast<int>(settleSeconds);
    finishProperties();
}

}  // namespace zm::limits
