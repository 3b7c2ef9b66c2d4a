/*
 * Routes the tool menu items, the images panel and the Properties command to the tool selector. A
 * menu click goes through selectTool: the selector works out the effects, then toolSelected is
 * emitted, the images are refreshed and, when the selector says so, thermostatTakenOutOfUse is
 * emitted. Properties asks the active tool's hook for new values and hands them back to the
 * selector. Hooks left empty get the input-box and dialog defaults here, and attachThermostat
 * later replaces the thermostat hooks.
 */
#include "app/tools/ToolController.h"

#include <QInputDialog>

#include "app/tools/FanPropertiesDialog.h"

namespace zm::app {

namespace {

QString askHeaterPeriodInBox(const QString& defaultText) {
    bool ok = false;
    const QString text = QInputDialog::getText(nullptr, QString(), kHeaterPeriodPrompt, QLineEdit::Normal,
                                               defaultText, &ok);
    // On cancel the default text comes back, so finishHeaterProperties sees the period unchanged.
    return ok ? text : defaultText;
}

std::pair<double, double> editFanTimesInDialog(int fanSec, int setpointSec) {
    FanPropertiesDialog dialog;
    dialog.fanSecondsBox()->setValue(fanSec);
    dialog.settleSecondsBox()->setValue(setpointSec);
    // The result of exec() is ignored: the spin values are returned whether Ok or Cancel closed
    // the window.
    dialog.exec();
    return {dialog.fanSecondsBox()->value(), dialog.settleSecondsBox()->value()};
}

}  // namespace

ToolController::ToolController(limits::ToolSelector& selector, const ToolsMenu& menu, ToolImagesPanel* images,
                               Hooks hooks, QObject* parent)
    : QObject(parent), selector_(selector), menu_(menu), images_(images), hooks_(std::move(hooks)) {
    if (!hooks_.askHeaterPeriod) hooks_.askHeaterPeriod = askHeaterPeriodInBox;
    // attachThermostat overwrites editFanTimes, so this default holds only until it is called.
    if (!hooks_.editFanTimes) hooks_.editFanTimes = editFanTimesInDialog;
    for (Tool tool : {Tool::None, Tool::Heater, Tool::Fan})
        connect(menu_.item(tool), &QAction::triggered, this, [this, tool] { selectTool(tool); });
    connect(menu_.properties, &QAction::triggered, this, &ToolController::showProperties);
    if (images_) connect(images_, &ToolImagesPanel::clicked, this, &ToolController::showProperties);
}

void ToolController::selectTool(Tool tool) {
    menu_.item(tool)->setChecked(true);
    const limits::ToolSelectionEffects effects =
        selector_.select(tool, hooks_.coolerMode(), hooks_.thermostatWindowVisible());
    emit toolSelected(tool);
    updateToolImages();
    // Emitted after the images are updated, so listeners find the panel already showing the new
    // tool.
    if (effects.takeThermostatOutOfUse) emit thermostatTakenOutOfUse();
}

void ToolController::updateToolImages() {
    if (images_) images_->show(limits::toolImages(selector_.activeTool(), hooks_.thermostatInUse()));
}

void ToolController::attachThermostat(std::function<bool()> inUse, std::function<bool()> windowVisible,
                                      std::function<std::pair<double, double>(int, int)> editFanTimes) {
    hooks_.thermostatInUse = std::move(inUse);
    hooks_.thermostatWindowVisible = std::move(windowVisible);
    hooks_.editFanTimes = std::move(editFanTimes);
    updateToolImages();
}

void ToolController::showProperties() {
    switch (selector_.activeTool()) {
        case Tool::Heater: {
            const QString text = hooks_.askHeaterPeriod(QString::number(selector_.timers().heaterSec));
            selector_.finishHeaterProperties(text.toStdString());
            return;
        }
        case Tool::Fan: {
            const auto [fan, setpoint] = hooks_.editFanTimes(selector_.timers().fanSec, selector_.timers().setpointSec);
            selector_.finishFanProperties(fan, setpoint);
            return;
        }
        case Tool::None: break;
    }
    // Tool::None falls through to here, as does any tool value not listed in the switch.
    selector_.finishProperties();
}

}  // namespace zm::app
