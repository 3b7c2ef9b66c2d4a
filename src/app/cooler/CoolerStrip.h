#pragma once
// The strip above the results grid: the cooler type list, the reference
// temperature with its quick-choice popup (on a right click and on the
// button beside the edit), and the mode label with the sign of Resistance
// Mode.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

#include "limits/CoolerModeView.h"

namespace zm::app {

class CoolerStrip : public QWidget {
    Q_OBJECT
public:
    explicit CoolerStrip(QWidget* parent = nullptr);

    QComboBox* typeList() const { return typeList_; }
    QDoubleSpinBox* refTEdit() const { return refTEdit_; }
    QLabel* modeLabel() const { return modeLabel_; }
    QMenu* refTPopup() const { return popup_; }
    // The button beside the reference temperature that opens its presets.
    QToolButton* refTPresetButton() const { return presetButton_; }
    // Beside the mode text: shown while "Resistance Mode" is checked.
    QLabel* resistanceModeLabel() const { return resistanceMode_; }
    void showResistanceMode(bool on);

    // Loading the type list: sorted identifiers, "Default" selected when
    // present (else an empty text); the selection is reported as a change.
    void setTypes(const QStringList& identifiers);
    // After the TEC base editor: reload, then show the remembered identifier
    // again when it still exists (else an empty text); what is shown is
    // reported once, so its record is the one read.
    void reloadKeepingText(const QStringList& identifiers);
    QString typeText() const { return typeList_->currentText(); }

    void setModeText(CoolerMode coolerMode);
    double refT() const { return refTEdit_->value(); }
    void setRefT(double celsius) { refTEdit_->setValue(celsius); }
    // The ambient temperature last reported by the instrument.
    void setLastAmbient(double celsius) { lastAmbient_ = celsius; }
    void choosePreset(limits::RefTPreset preset);

signals:
    // Every change of the list's text, by choosing or by typing.
    void typeTextChanged(const QString& text);
    void refTChanged(double celsius);

private:
    // The dropped-down list as wide as its longest identifier.
    void fitListToNames();
    // Fills the list quietly, selects `selected` (an empty text when it is
    // not listed) and reports the selection.
    void showTypes(const QStringList& identifiers, const QString& selected);

    QComboBox* typeList_;
    QDoubleSpinBox* refTEdit_;
    QLabel* modeLabel_;
    QMenu* popup_;
    QToolButton* presetButton_;
    QLabel* resistanceMode_;
    double lastAmbient_ = 0.0;
};

}  // namespace zm::app
