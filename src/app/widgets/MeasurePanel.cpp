/*
 * Builds the panel's one button with a bold font two points above the default size. It reports a
 * size that leaves the button room for either caption. On every resize it places the button across
 * the middle three quarters of the width, at a fixed height and centred vertically.
 */
#include "app/widgets/MeasurePanel.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <algorithm>

namespace zm::app {

namespace {
constexpr int kButtonHeight = 36;
constexpr int kButtonPadding = 12;
}

MeasurePanel::MeasurePanel(QWidget* parent) : QWidget(parent), button_(new QPushButton(kMeasureCaption, this)) {
    button_->setObjectName(QStringLiteral("MeasureBtn"));
    QFont font = button_->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 2);
    button_->setFont(font);
}

QSize MeasurePanel::minimumSizeHint() const {
    const QFontMetrics fm(button_->font());
    // The wider of the two captions sets the width, so the hint holds whichever caption the button
    // shows. Times 4/3 turns the button's width into the panel's, and the extra pixel makes up for
    // rounding down. For a 100 px caption the button needs 112 px and the panel 150 px; a 150 px
    // panel then gives left 18, right 131 and a 113 px button.
    const int text = std::max(fm.horizontalAdvance(kMeasureCaption), fm.horizontalAdvance(kCancelMeasureCaption));
    const int buttonWidth = text + kButtonPadding;
    return {buttonWidth * 4 / 3 + 1, kButtonHeight + 8};
}

void MeasurePanel::resizeEvent(QResizeEvent* event) {
    const int w = event->size().width();
    const int h = event->size().height();
    const int left = w / 8;
    const int right = w * 7 / 8;
    // When the panel is lower than 36 px the top is negative, so the button overflows above and
    // below by equal amounts.
    button_->setGeometry(left, (h - kButtonHeight) / 2, right - left, kButtonHeight);
    QWidget::resizeEvent(event);
}

}  // namespace zm::app
