#pragma once
// The thermostat set-point run window.
#include <QWidget>

namespace zm::app {

class TfrmThermostat : public QWidget {
    Q_OBJECT
public:
    explicit TfrmThermostat(QWidget* parent = nullptr);
};

}  // namespace zm::app
