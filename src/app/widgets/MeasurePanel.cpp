#include "app/widgets/MeasurePanel.h"

#include <QResizeEvent>

namespace zm::app {

namespace {
constexpr int kButtonHeight = 36;
}

MeasurePanel::MeasurePanel(QWidget* parent) : QWidget(parent), button_(new QPushButton(kMeasureCaption, this)) {
    button_->setObjectName(QStringLiteral("MeasureBtn"));
    QFont font = button_->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 2);
    button_->setFont(font);
    setMinimumHeight(kButtonHeight + 8);
}

void MeasurePanel::resizeEvent(QResizeEvent* event) {
    const int w = event->size().width();
    const int h = event->size().height();
    const int left = w / 8;
    const int right = w * 7 / 8;
    button_->setGeometry(left, (h - kButtonHeight) / 2, right - left, kButtonHeight);
    QWidget::resizeEvent(event);
}

}  // namespace zm::app
