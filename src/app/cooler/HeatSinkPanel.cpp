#include "app/cooler/HeatSinkPanel.h"

#include <QGridLayout>
#include <QLabel>

namespace zm::app {

namespace {

QDoubleSpinBox* makeEdit(const char* name, int decimals, double max) {
    auto* edit = new QDoubleSpinBox;
    edit->setObjectName(name);
    edit->setDecimals(decimals);
    edit->setRange(0.0, max);
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return edit;
}

}  // namespace

HeatSinkPanel::HeatSinkPanel(QWidget* parent)
    : QGroupBox("Heat Sink:", parent),
      sa_(makeEdit("SA", 2, 999.99)),
      sb_(makeEdit("SB", 2, 99.0)),
      sl_(makeEdit("SL", 2, 999.99)),
      ks_(makeEdit("KS", 9, 9999.0)),
      apply_(new QPushButton("Apply")) {
    setObjectName("HeatSinkPanel");
    apply_->setObjectName("AppHSButton");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Dimensions [mm x mm]"), 0, 0);
    grid->addWidget(sa_, 0, 1);
    grid->addWidget(new QLabel("x"), 0, 2);
    grid->addWidget(sb_, 0, 3);
    grid->addWidget(new QLabel("Thickness [mm]"), 1, 0);
    grid->addWidget(sl_, 1, 1);
    grid->addWidget(new QLabel(" Thermal conductivity [W/K x mm]"), 2, 0);
    grid->addWidget(ks_, 2, 1, 1, 3);
    grid->addWidget(apply_, 3, 3);
    connect(apply_, &QPushButton::clicked, this, [this] { emit applied(values()); });
}

HeatSinkValues HeatSinkPanel::values() const { return {sa_->value(), sb_->value(), sl_->value(), ks_->value()}; }

}  // namespace zm::app
