/*
 * Creates the empty top-level "Thermostat Properties" window with its object name.
 */
#include "app/thermostat/TfrmProperties.h"

namespace zm::app {

TfrmProperties::TfrmProperties(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("TfrmProperties"));
    setWindowTitle(QStringLiteral("Thermostat Properties"));
}

}  // namespace zm::app
