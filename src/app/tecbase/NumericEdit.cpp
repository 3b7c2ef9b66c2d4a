/*
 * Implements a line edit that keeps a double value and shows it in display form. A validator
 * judges each edit against the field's Format, and textEdited parses the text into value_ and
 * emits valueChanged. editingFinished and focus loss rewrite the text with displayText. Grouped
 * fields hold integers with thousand separators and parentheses for negatives; the other fields
 * take one '.' or ',' as the decimal separator.
 */
#include "app/tecbase/NumericEdit.h"

#include <QValidator>
#include <cmath>
#include <functional>

namespace zm::app {

namespace {

bool allowsNegative(const NumericEdit::Format& f) { return !f.minimum || *f.minimum < 0; }

// Lets through what can still become a number of the field's range.
class NumberValidator : public QValidator {
public:
    using Parse = std::function<std::optional<double>(const QString&)>;
    NumberValidator(const NumericEdit::Format& format, const NumberFormat& nf, Parse parse, QObject* parent)
        : QValidator(parent), format_(format), nf_(nf), parse_(std::move(parse)) {}

    State validate(QString& input, int&) const override {
        const QString text = input.trimmed();
        // The length counts for typing only: a loaded value is shown whole.
        if (format_.maxLength > 0 && text.size() > format_.maxLength) return Invalid;
        int separators = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.isDigit()) continue;
            if (format_.grouped) {
                if (c == QChar(nf_.thousandSeparator)) continue;
                // In grouped fields, '(' and '-' are allowed only first and ')' only last, and
                // only when negatives are allowed; any other non-digit is Invalid.
                if ((c == '(' && i == 0) || (c == ')' && i == text.size() - 1) || (c == '-' && i == 0)) {
                    if (allowsNegative(format_)) continue;
                }
                return Invalid;
            }
            // The two separators count together: "1.5" and "1,5" pass, but "1.2,3" does not.
            if (c == '.' || c == ',') {
                if (++separators > 1) return Invalid;
                continue;
            }
            if (c == '-' && i == 0 && allowsNegative(format_)) continue;
            return Invalid;
        }
        const std::optional<double> v = parse_(text);
        // Text that passes the character checks but does not parse stays Intermediate, so partial
        // input can still be typed. A parsed value outside the range is refused outright.
        if (!v) return Intermediate;
        if (format_.maximum && *v > *format_.maximum) return Invalid;
        if (format_.minimum && *v < *format_.minimum) return Invalid;
        return Acceptable;
    }

private:
    NumericEdit::Format format_;
    NumberFormat nf_;
    Parse parse_;
};

QString withGroups(QString digits, char separator) {
    // Inserts the separator every three digits from the right. With ',', "1234567" becomes
    // "1,234,567"; three or fewer digits are left unchanged.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QChar(separator));
    return digits;
}

}  // namespace

NumericEdit::NumericEdit(Format format, NumberFormat nf, QWidget* parent)
    : QLineEdit(parent), format_(format), nf_(nf) {
    // The validator calls back into parse, so validating and taking typed text read the text the
    // same way.
    setValidator(new NumberValidator(format_, nf_, [this](const QString& text) { return parse(text); }, this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textEdited, this, &NumericEdit::takeTypedText);
    connect(this, &QLineEdit::editingFinished, this, &NumericEdit::showValue);
    showValue();
}

std::optional<double> NumericEdit::parse(const QString& text) const {
    QString t = text.trimmed();
    if (format_.grouped) {
        // Separators are stripped wherever they stand, so "(1,234)" and "(12,34)" both read as
        // -1234.
        t.remove(QChar(nf_.thousandSeparator));
        bool negative = false;
        if (t.startsWith('(') && t.endsWith(')')) {
            negative = true;
            t = t.mid(1, t.size() - 2);
        }
        const std::optional<long long> n = parseInteger(t.toStdString());
        if (!n) return std::nullopt;
        return negative ? -static_cast<double>(*n) : static_cast<double>(*n);
    }
    return parseDoubleAnySeparator(t.toStdString());
}

QString NumericEdit::displayText(double value) const {
    if (format_.grouped) {
        const double whole = std::round(value);
        QString digits = QString::fromStdString(formatFixed(std::fabs(whole), 15, 0, nf_));
        // Text containing 'E' is returned as it is, without groups or parentheses.
        if (digits.contains('E')) return digits;
        digits = withGroups(digits, nf_.thousandSeparator);
        return whole < 0 ? QStringLiteral("(") + digits + QStringLiteral(")") : digits;
    }
    std::string text = formatFixed(value, 15, format_.decimals, nf_);
    if (text.find(nf_.decimalSeparator) != std::string::npos && text.find('E') == std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == nf_.decimalSeparator) text.pop_back();
    }
    // Stripping "-0.00" leaves "-0", which is shown as "0".
    if (text == "-0") text = "0";
    return QString::fromStdString(text);
}

void NumericEdit::setValue(double value) {
    const bool changed = value != value_;
    value_ = value;
    showValue();
    if (changed) emit valueChanged(value_);
}

void NumericEdit::takeTypedText(const QString& text) {
    // Text that does not parse, an empty field included, counts as 0 while typing. The display
    // form comes back when editing ends.
    const double typed = parse(text).value_or(0.0);
    if (typed == value_) return;
    value_ = typed;
    emit valueChanged(value_);
}

void NumericEdit::showValue() {
    const QString shown = displayText(value_);
    if (text() != shown) setText(shown);
}

void NumericEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    showValue();
}

}  // namespace zm::app
