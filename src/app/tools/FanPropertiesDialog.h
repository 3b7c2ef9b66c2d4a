#pragma once
// A minimal window for the fan's two times, standing in for the thermostat
// properties window: the spin edits `spinTime` (fan stabilisation, 8 to
// 300 s) and `spinTimeStab` (set-point stabilisation, 30 to 1000 s).
#include <QDialog>
#include <QSpinBox>

namespace zm::app {

class FanPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    explicit FanPropertiesDialog(QWidget* parent = nullptr);

    QSpinBox* spinTime() const { return spinTime_; }
    QSpinBox* spinTimeStab() const { return spinTimeStab_; }

private:
    QSpinBox* spinTime_;
    QSpinBox* spinTimeStab_;
};

}  // namespace zm::app
