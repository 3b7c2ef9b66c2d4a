#pragma once
// Ties the tool selection logic to its controls: the "Additional Tools"
// menu, the tool images panel, the limits tab and the properties boxes.
// The main window connects the signals to the worker's run command and to
// the thermostat windows.
#include <QObject>
#include <QString>
#include <functional>
#include <utility>

#include "app/tools/ToolImagesPanel.h"
#include "app/tools/ToolsMenu.h"
#include "limits/ToolSelector.h"

namespace zm::app {

inline constexpr const char* kHeaterPeriodPrompt = "Enter time period for Heater in seconds.";

class ToolController : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<CoolerMode()> coolerMode = [] { return CoolerMode::SingleStage; };
        std::function<bool()> thermostatInUse = [] { return false; };
        std::function<bool()> thermostatWindowVisible = [] { return false; };
        // The heater period input box; returns the default text on cancel.
        std::function<QString(const QString& defaultText)> askHeaterPeriod;
        // Shows the fan times modally; returns both spin values however the
        // window was closed.
        std::function<std::pair<double, double>(int fanSec, int setpointSec)> editFanTimes;
    };

    ToolController(limits::ToolSelector& selector, const ToolsMenu& menu, ToolImagesPanel* images, Hooks hooks,
                   QObject* parent = nullptr);

    // Select tool, as a click on its menu item (also used at start).
    void selectTool(Tool tool);
    void showProperties();
    // The thermostat windows: whether the thermostat is in use, whether its
    // run window is open, and the fan's Properties in its properties window.
    void attachThermostat(std::function<bool()> inUse, std::function<bool()> windowVisible,
                          std::function<std::pair<double, double>(int fanSec, int setpointSec)> editFanTimes);
    void updateToolImages();

signals:
    // A tool was chosen (the selector holds it); the run session switches
    // the auxiliary output for it.
    void toolSelected(Tool tool);
    // The tool left the fan while the thermostat window was open.
    void thermostatTakenOutOfUse();

private:
    limits::ToolSelector& selector_;
    ToolsMenu menu_;
    ToolImagesPanel* images_;
    Hooks hooks_;
};

}  // namespace zm::app
