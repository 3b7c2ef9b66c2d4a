#include "app/cooler/HeatSinkPanel.h"

#include <QHBoxLayout>
#include <QFontMetrics>
#include <QLabel>

namespace zm::app {

namespace {

constexpr int kShortEditCharacters = 6;
constexpr int kConductivityCharacters = 9;
constexpr int kApplyGap = 15;
constexpr int kGroupGap = 8;

// Shows its decimals only as far as they are not zeros ("0.##", "0.#########").
class TrimmedEdit : public QDoubleSpinBox {
public:
    QString textFromValue(double value) const override {
        QString text = QDoubleSpinBox::textFromValue(value);
        const QString point = locale().decimalPoint();
        if (!text.contains(point)) return text;
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(point)) text.chop(point.size());
        return text;
    }
};

// An edit as wide as `characters` digits, whatever the panel's width.
QDoubleSpinBox* makeEdit(const char* name, int decimals, double max, int characters) {
    auto* edit = new TrimmedEdit;
    edit->setObjectName(name);
    edit->setDecimals(decimals);
    edit->setRange(0.0, max);
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    const QFontMetrics fm(edit->font());
    edit->setFixedWidth(fm.horizontalAdvance(QString(characters + 1, QLatin1Char('0'))) + 12);
    return edit;
}

}  // namespace

HeatSinkPanel::HeatSinkPanel(QWidget* parent)
    : QFrame(parent),
      caption_(new QLabel(kHeatSinkCaption)),
      sa_(makeEdit("SA", 2, 999.99, kShortEditCharacters)),
      sb_(makeEdit("SB", 2, 99.0, kShortEditCharacters)),
      sl_(makeEdit("SL", 2, 999.99, kShortEditCharacters)),
      ks_(makeEdit("KS", 9, 9999.0, kConductivityCharacters)),
      apply_(new QPushButton("Apply")) {
    setObjectName("HeatSinkPanel");
    setFrameShape(QFrame::StyledPanel);
    QFont bold = caption_->font();
    bold.setBold(true);
    caption_->setFont(bold);
    apply_->setObjectName("AppHSButton");
    // One row, so the panel costs the window little height; the fields
    // keep their widths and the spare width stays at the right end.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 6, 3);
    row->addWidget(caption_);
    row->addSpacing(kGroupGap);
    row->addWidget(new QLabel("Dimensions [mm x mm]"));
    row->addWidget(sa_);
    row->addWidget(new QLabel("x"));
    row->addWidget(sb_);
    row->addSpacing(kGroupGap);
    row->addWidget(new QLabel("Thickness [mm]"));
    row->addWidget(sl_);
    row->addSpacing(kGroupGap);
    row->addWidget(new QLabel(" Thermal conductivity [W/K x mm]"));
    // "Apply" 15 pixels right of the conductivity, centred on it.
    auto* conductivity = new QHBoxLayout;
    conductivity->setSpacing(kApplyGap);
    conductivity->addWidget(ks_);
    conductivity->addWidget(apply_, 0, Qt::AlignVCenter);
    row->addLayout(conductivity);
    row->addStretch(1);
    connect(apply_, &QPushButton::clicked, this, [this] { emit applied(values()); });
}

HeatSinkValues HeatSinkPanel::values() const { return {sa_->value(), sb_->value(), sl_->value(), ks_->value()}; }

}  // namespace zm::app
