#include "app/tools/FanPropertiesDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>

namespace zm::app {

FanPropertiesDialog::FanPropertiesDialog(QWidget* parent)
    : QDialog(parent), spinTime_(new QSpinBox), spinTimeStab_(new QSpinBox) {
    setWindowTitle("Properties");
    spinTime_->setObjectName("spinTime");
    spinTime_->setRange(8, 300);
    spinTimeStab_->setObjectName("spinTimeStab");
    spinTimeStab_->setRange(30, 1000);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* form = new QFormLayout(this);
    form->addRow("Fan stabilisation time [sec]", spinTime_);
    form->addRow("Set point stabilisation time [sec]", spinTimeStab_);
    form->addRow(buttons);
}

}  // namespace zm::app
