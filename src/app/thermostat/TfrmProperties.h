#pragma once
// The thermostat set points and properties window.
#include <QWidget>

namespace zm::app {

class TfrmProperties : public QWidget {
    Q_OBJECT
public:
    explicit TfrmProperties(QWidget* parent = nullptr);
};

}  // namespace zm::app
