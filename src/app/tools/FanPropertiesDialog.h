#pragma once
// A minimal window for the fan's two times, standing in for the thermostat
// properties window: the spin edits "fanSeconds" (fan stabilisation, 8 to
// 300 s) and "settleSeconds" (set-point settle time, 30 to 1000 s).
#include <QDialog>
#include <QSpinBox>

namespace zm::app {

class FanPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    explicit FanPropertiesDialog(QWidget* parent = nullptr);

    QSpinBox* fanSecondsBox() const { return fanSecondsBox_; }
    QSpinBox* settleSecondsBox() const { return settleSecondsBox_; }

private:
    QSpinBox* fanSecondsBox_;
    QSpinBox* settleSecondsBox_;
};

}  // namespace zm::app
