#pragma once
// The Corrections tab: the correction choice (`Corr0` Default, `Corr1`
// Manual, `Corr2` None), the three term check boxes `Coeff0`..`Coeff2`
// with their coefficients in the captions, the manual coefficient and the
// operand button with its addition/multiplication menu. Every operator
// change is reported so the main window can run the full recalculation.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QToolButton>
#include <QWidget>
#include <array>

#include "common/NumberFormat.h"

namespace zm::app {

inline constexpr int kOperandAddition = 0;
inline constexpr int kOperandMultiplication = 1;

class CorrectionsTab : public QWidget {
    Q_OBJECT
public:
    explicit CorrectionsTab(QWidget* parent = nullptr);

    QRadioButton* choiceButton(int choice) const { return choices_[static_cast<std::size_t>(choice)]; }
    QCheckBox* termBox(int term) const { return terms_[static_cast<std::size_t>(term)]; }
    QDoubleSpinBox* manualCoefEdit() const { return manualCoef_; }
    QToolButton* operandButton() const { return operand_; }

    int choice() const;
    int operand() const { return operandValue_; }

    // Checking from the program acts like a click when the state changes.
    void setChoice(int choice);
    void setTermOn(int term, bool on) { termBox(term)->setChecked(on); }
    void setOperand(int operand);
    void setJouleHeatingEnabled(bool enabled) { termBox(1)->setEnabled(enabled); }

    // Captions of the current channel: K, K1, K2, K3 in fixed(5, 5).
    void showCoefficients(double k, double k1, double k2, double k3, const NumberFormat& format);
    // The "= 0" captions shown when the "Default" record is read.
    void showZeroCoefficients();

signals:
    void choiceChanged(int choice);
    void termChanged(int term, bool on);
    void manualCoefChanged(double value);
    void operandChanged(int operand);

private:
    std::array<QRadioButton*, 3> choices_{};
    std::array<QCheckBox*, 3> terms_{};
    QDoubleSpinBox* manualCoef_;
    QToolButton* operand_;
    int operandValue_ = kOperandMultiplication;
};

// The operand button's pictures: "+" (index 0) and "x" (index 1).
QIcon operandPicture(int operand);

}  // namespace zm::app
