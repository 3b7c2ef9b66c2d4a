#pragma once
// The additional tool (heater or fan on the fixture's auxiliary output):
// selection and its effects on the limits tab, the tool images, and the
// tool properties.
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "limits/LimitsTabModel.h"
#include "vocabulary/CoolerMode.h"
#include "vocabulary/Tool.h"

namespace zm::limits {

struct ToolTimers {
    int heaterSec = 8;     // `Timer_Heater_Sec`
    int fanSec = 8;        // `Timer_Fan_Sec`
    int setpointSec = 30;  // `Timer_Setpoint_Sec`
};

// Visible picture of the tool panel (at most one).
struct ToolImages {
    bool heater = false;
    bool fan = false;     // fan with the thermostat in use
    bool fanRed = false;  // fan without the thermostat
};
ToolImages toolImages(Tool tool, bool thermostatInUse);

struct ToolSelectionEffects {
    // The thermostat window is open and the tool is no longer the fan: the
    // thermostat is taken out of use and its window closed.
    bool takeThermostatOutOfUse = false;
};

// The heater period box: a text that converts to a whole number of seconds
// of at least 1 becomes the period; anything else leaves it unchanged.
int heaterPeriodFromInput(std::string_view text, int currentSec);

class ToolSelector {
public:
    // The active tool is held by its owner (the run session, which the
    // worker reads); the selector asks it and keeps no copy.
    ToolSelector(LimitsTabModel& tab, std::function<Tool()> activeTool)
        : tab_(tab), activeTool_(std::move(activeTool)) {}

    // The limits tab's part of choosing `tool`; the owner records the tool.
    ToolSelectionEffects select(Tool tool, CoolerMode coolerMode, bool thermostatWindowVisible);

    Tool activeTool() const { return activeTool_(); }
    bool polarityCheck() const { return activeTool() == Tool::Heater; }
    // Heater period handed to the worker; follows the heater period at
    // start and after every Properties command.
    int polarityCheckPeriod() const { return polarityCheckPeriod_; }

    ToolTimers& timers() { return timers_; }
    const ToolTimers& timers() const { return timers_; }
    // Start-up: the stored timers; the polarity-check period follows.
    void loadTimers(const ToolTimers& timers);

    // Ends of the Properties command, one per tool.
    void finishHeaterProperties(std::string_view enteredText);
    // Both spin values are taken back, truncated, however the window closed.
    void finishFanProperties(double fanSeconds, double settleSeconds);
    void finishProperties() { polarityCheckPeriod_ = timers_.heaterSec; }

private:
    void disableLimitsForFan();
    void restoreLimits();

    LimitsTabModel& tab_;
    std::function<Tool()> activeTool_;
    ToolTimers timers_;
    int polarityCheckPeriod_ = 8;
};

}  // namespace zm::limits
