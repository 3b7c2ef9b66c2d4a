/*
 * Creates the empty top-level "Thermostat" window with its object name.
 */
#include "app/thermostat/TfrmThermostat.h"

namespace zm::app {

TfrmThermostat::TfrmThermostat(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("TfrmThermostat"));
    setWindowTitle(QStringLiteral("Thermostat"));
}

}  // namespace zm::app
