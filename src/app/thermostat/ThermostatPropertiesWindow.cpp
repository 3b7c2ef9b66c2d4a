#include "app/thermostat/ThermostatPropertiesWindow.h"

namespace zm::app {

ThermostatPropertiesWindow::ThermostatPropertiesWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("ThermostatPropertiesWindow"));
    setWindowTitle(QStringLiteral("Thermostat Properties"));
}

}  // namespace zm::app
