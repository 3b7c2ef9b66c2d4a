#pragma once
// The thermostat set points and properties window.
#include <QWidget>

namespace zm::app {

class ThermostatPropertiesWindow : public QWidget {
    Q_OBJECT
public:
    explicit ThermostatPropertiesWindow(QWidget* parent = nullptr);
};

}  // namespace zm::app
