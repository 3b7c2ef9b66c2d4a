#pragma once
// A line edit for one number, as the TEC base editor's fields show them: the
// value is kept at full precision, the text shows it with at most a given
// number of decimals and no trailing zeros ("0.##"), and optionally with
// digit grouping and negative numbers in parentheses (",0;(,0)"). Typing is
// limited to numbers of the field's length and range; the text is put back
// into its display form when the editing ends.
#include <QLineEdit>
#include <optional>

#include "common/NumberFormat.h"

namespace zm::app {

class NumericEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged USER true)
public:
    struct Format {
        int decimals = 2;        // most decimals shown
        bool grouped = false;    // integers with digit grouping, negatives in parentheses
        int maxLength = 0;       // 0: no limit
        std::optional<double> minimum, maximum;
    };

    NumericEdit(Format format, NumberFormat nf, QWidget* parent = nullptr);

    double value() const { return value_; }
    // Shows the value in display form.
    void setValue(double value);

    // The display text of a value in this field's format.
    QString displayText(double value) const;

signals:
    void valueChanged(double value);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::optional<double> parse(const QString& text) const;
    void takeTypedText(const QString& text);
    void showValue();

    Format format_;
    NumberFormat nf_;
    double value_ = 0;
};

}  // namespace zm::app
