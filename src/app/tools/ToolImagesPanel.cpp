/*
 * Draws three pictures once, at construction: a heater, a blue fan and a red fan. Each goes into
 * its own hidden label of the panel's fixed size, and the labels are stacked on one another.
 * show() makes visible whichever of the three the given ToolImages flags ask for. The labels let
 * mouse presses through, so a left press anywhere on the panel reaches mousePressEvent and emits
 * clicked.
 */
#include "app/tools/ToolImagesPanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zm::app {

namespace {

constexpr int kWidth = 68;
constexpr int kHeight = 67;

QPixmap heaterPicture() {
    QPixmap pixmap(kWidth, kHeight);
    // The transparent fill lets the panel's background show around the drawing.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.setBrush(QColor(200, 200, 200));
    p.drawRoundedRect(QRectF(8, 44, 52, 14), 3, 3);
    p.setPen(QPen(QColor(220, 60, 30), 3, Qt::SolidLine, Qt::RoundCap));
    for (int x : {20, 34, 48}) {
        QPainterPath wave;
        wave.moveTo(x, 40);
        // Each wave rises from y 40 to y 12 in a sideways S-curve, above the base bar that starts
        // at y 44.
        wave.cubicTo(x - 6, 32, x + 6, 24, x, 12);
        p.drawPath(wave);
    }
    return pixmap;
}

QPixmap fanPicture(const QColor& colour) {
    QPixmap pixmap(kWidth, kHeight);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawing around the centre (34, 33.5) lets each blade be drawn at the same spot and then
    // turned by 90 degrees, four times, round the hub.
    p.translate(kWidth / 2.0, kHeight / 2.0);
    p.setPen(QPen(colour.darker(140), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), 30, 30);
    p.setBrush(colour);
    for (int blade = 0; blade < 4; ++blade) {
        p.drawEllipse(QRectF(-6, -27, 12, 24));
        p.rotate(90);
    }
    p.setBrush(colour.darker(160));
    p.drawEllipse(QPointF(0, 0), 5, 5);
    return pixmap;
}

QLabel* pictureLabel(const char* name, const QPixmap& pixmap, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setPixmap(pixmap);
    label->setScaledContents(true);
    label->setGeometry(0, 0, kWidth, kHeight);
    // Without this, the topmost visible label would take the press instead of the panel.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->hide();
    return label;
}

}  // namespace

ToolImagesPanel::ToolImagesPanel(QWidget* parent)
    : QWidget(parent),
      heater_(pictureLabel("imgHeater", heaterPicture(), this)),
      fan_(pictureLabel("imgFan", fanPicture(QColor(70, 110, 200)), this)),
      fanRed_(pictureLabel("imgFanRed", fanPicture(QColor(220, 40, 40)), this)) {
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
    setToolTip("Show Properties");
}

void ToolImagesPanel::show(const limits::ToolImages& images) {
    heater_->setVisible(images.heater);
    fan_->setVisible(images.fan);
    fanRed_->setVisible(images.fanRed);
}

void ToolImagesPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit clicked();
    QWidget::mousePressEvent(event);
}

}  // namespace zm::app
