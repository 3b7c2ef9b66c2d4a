#pragma once
// The thermostat set-point run window.
#include <QWidget>

namespace zm::app {

class SetPointRunWindow : public QWidget {
    Q_OBJECT
public:
    explicit SetPointRunWindow(QWidget* parent = nullptr);
};

}  // namespace zm::app
