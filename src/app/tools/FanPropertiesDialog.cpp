/*
 * Builds the fan-times window: two named spin boxes with their ranges in a form above Ok and
 * Cancel, which are wired to accept and reject; callers set the values, run exec() and read the
 * values back.
 */
#include "app/tools/FanPropertiesDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>

namespace zm::app {

FanPropertiesDialog::FanPropertiesDialog(QWidget* parent)
    : QDialog(parent), fanSecondsBox_(new QSpinBox), settleSecondsBox_(new QSpinBox) {
    setWindowTitle("Properties");
    fanSecondsBox_->setObjectName("fanSeconds");
    // A value set outside 8..300 is clamped by the spin box, so callers always read back a value
    // within range.
    fanSecondsBox_->setRange(8, 300);
    settleSecondsBox_->setObjectName("settleSeconds");
    settleSecondsBox_->setRange(30, 1000);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* form = new QFormLayout(this);
    form->addRow("Fan stabilisation time [sec]", fanSecondsBox_);
    form->addRow("Set point stabilisation time [sec]", settleSecondsBox_);
    form->addRow(buttons);
}

}  // namespace zm::app
