/*
 * Builds the Corrections tab: three exclusive radio buttons for the correction choice, three
 * independent term check boxes whose captions carry coefficient values, and a manual coefficient
 * spin box paired with a pop-up button that picks addition or multiplication. Each user action
 * becomes one of the tab's own signals: the button group reports the newly checked choice id, each
 * check box reports its index and state, the spin box reports its value, and the menu actions go
 * through setOperand. The operand button shows only while choice 1 (Manual) is checked. Captions
 * start in the "= 0" form, and showCoefficients or showZeroCoefficients rewrite them.
 */
#include "app/cooler/CorrectionsTab.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace zm::app {

namespace {

// The order matches check box index 0..2, so the index in termChanged and the k1..k3 order in
// showCoefficients refer to the same terms.
constexpr std::array<const char*, 3> kTermPrefixes = {"Inter-pellets input = ", "Joule heating = ",
                                                      "Leading wires = "};
constexpr const char* kDefaultPrefix = "Default = ";

// Passes 5 and 5 to formatFixed, which is the fixed(5, 5) form the captions use.
QString fixed55(double value, const NumberFormat& format) {
    return QString::fromStdString(formatFixed(value, 5, 5, format));
}

}  // namespace

// Draws on a transparent 16 x 16 pixmap: a plus for addition, and a diagonal cross for any other
// value.
QIcon operandPicture(int operand) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
    if (operand == kOperandAddition) {
        p.drawLine(QPointF(8, 3), QPointF(8, 13));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
    } else {
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    }
    return QIcon(pixmap);
}

CorrectionsTab::CorrectionsTab(QWidget* parent)
    : QWidget(parent), manualCoef_(new QDoubleSpinBox), operand_(new QToolButton) {
    setObjectName("CorrectionsTab");
    auto* grid = new QGridLayout(this);
    auto* group = new QButtonGroup(this);
    // Index 0 is Default, 1 is Manual and 2 is None. Each button's group id equals its index, so
    // the ids from idToggled and the result of choice() use the same numbering.
    const std::array<QString, 3> choiceCaptions = {QString(kDefaultPrefix) + "0", "Manual", "None"};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(choiceCaptions[static_cast<std::size_t>(i)]);
        button->setObjectName(QString("Corr%1").arg(i));
        group->addButton(button, i);
        choices_[static_cast<std::size_t>(i)] = button;
        grid->addWidget(button, i, 0);
    }
    for (int i = 0; i < 3; ++i) {
        auto* box = new QCheckBox(QString(kTermPrefixes[static_cast<std::size_t>(i)]) + "0");
        box->setObjectName(QString("Coeff%1").arg(i));
        terms_[static_cast<std::size_t>(i)] = box;
        grid->addWidget(box, i, 1);
        // The lambda captures i by value, so each box reports its own index rather than the loop's
        // final value.
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) { emit termChanged(i, on); });
    }

    manualCoef_->setObjectName("ManualCoefEdit");
    manualCoef_->setDecimals(4);
    manualCoef_->setRange(-9999.0, 9999.0);
    manualCoef_->setValue(1.0);
    operand_->setObjectName("btnOperandType");
    operand_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(operand_);
    connect(menu->addAction(operandPicture(kOperandAddition), "addition"), &QAction::triggered, this,
            [this] { setOperand(kOperandAddition); });
    connect(menu->addAction(operandPicture(kOperandMultiplication), "multiplication"), &QAction::triggered, this,
            [this] { setOperand(kOperandMultiplication); });
    operand_->setMenu(menu);
    // operandValue_ starts as multiplication, so the button first shows the cross.
    operand_->setIcon(operandPicture(operandValue_));
    // No choice is checked at construction, so the button stays hidden until Manual is picked.
    operand_->setVisible(false);
    grid->addWidget(operand_, 1, 2);
    grid->addWidget(manualCoef_, 1, 3);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(3, 1);

    // idToggled fires for the button losing its check and for the one gaining it. Dropping the
    // "off" call means each change emits choiceChanged once, with the new id.
    connect(group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (!on) return;
        operand_->setVisible(id == 1);
        emit choiceChanged(id);
    });
    connect(manualCoef_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        // A zero factor would wipe every Z out; it stands for "no change".
        if (value == 0.0 && operandValue_ == kOperandMultiplication) {
            // This setValue changes 0 to 1, which re-enters this slot and emits
            // manualCoefChanged(1.0). A 0 under multiplication is therefore never reported, while
            // under addition a 0 passes through.
            manualCoef_->setValue(1.0);
            return;
        }
        emit manualCoefChanged(value);
    });
}

// Returns -1 while no button is checked, which is the state right after construction.
int CorrectionsTab::choice() const {
    for (int i = 0; i < 3; ++i)
        if (choices_[static_cast<std::size_t>(i)]->isChecked()) return i;
    return -1;
}

void CorrectionsTab::setChoice(int choice) {
    // Out-of-range values are ignored. Checking a button already checked changes nothing and emits
    // nothing.
    if (choice >= 0 && choice < 3) choiceButton(choice)->setChecked(true);
}

// Emits even when the operand is unchanged, and the icon follows the new value.
void CorrectionsTab::setOperand(int operand) {
    operandValue_ = operand;
    operand_->setIcon(operandPicture(operand));
    emit operandChanged(operand);
}

void CorrectionsTab::showCoefficients(double k, double k1, double k2, double k3, const NumberFormat& format) {
    // Only the Default caption carries K; Manual and None keep their fixed captions.
    choices_[0]->setText(kDefaultPrefix + fixed55(k, format));
    const std::array<double, 3> values = {k1, k2, k3};
    for (std::size_t i = 0; i < 3; ++i) terms_[i]->setText(kTermPrefixes[i] + fixed55(values[i], format));
}

// Restores the same "= 0" captions the constructor sets.
void CorrectionsTab::showZeroCoefficients() {
    choices_[0]->setText(QString(kDefaultPrefix) + "0");
    for (std::size_t i = 0; i < 3; ++i) terms_[i]->setText(QString(kTermPrefixes[i]) + "0");
}

}  // namespace zm::app
