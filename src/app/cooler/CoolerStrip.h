#pragma once
// The strip above the results grid: the cooler type list, the reference
// temperature with its quick-choice popup, and the mode label.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QStringList>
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

    // Loading the type list: sorted identifiers, "Default" selected when
    // present (else an empty text); the selection is reported as a change.
    void setTypes(const QStringList& identifiers);
    // After the TEC base editor: reload, then show the remembered identifier
    // again (without reporting it) when it still exists.
    void reloadKeepingText(const QStringList& identifiers);
    QString typeText() const { return typeList_->currentText(); }

    void setModeText(int coolerMode);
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
    QComboBox* typeList_;
    QDoubleSpinBox* refTEdit_;
    QLabel* modeLabel_;
    QMenu* popup_;
    double lastAmbient_ = 0.0;
};

}  // namespace zm::app
