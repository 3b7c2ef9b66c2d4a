/*
 * Paints the trend chart from the layout that layoutTrend computes for the current series and the
 * widget's plot area. setSeries clears any message so the new data is drawn, and setMessage puts
 * centred text in place of the plot until the next setSeries. Each paint fills the background and
 * draws the title and frame. It then draws either the text, or the joining line, the column
 * strokes, the limit and mean lines, and the axis end labels.
 */
#include "app/results/TrendChart.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>

namespace zm::app {

namespace {

// The space around the plot area holds the value labels on the left, the title on top and the time
// labels below. plotArea subtracts these margins from the widget size and clamps the result at 0.
constexpr int kLeftMargin = 64, kRightMargin = 16, kTopMargin = 24, kBottomMargin = 28;

}  // namespace

TrendChart::TrendChart(NumberFormat numberFormat, QWidget* parent) : QWidget(parent), numberFormat_(numberFormat) {
    setMinimumSize(240, 140);
    // Opaque painting is valid here because paintEvent first fills the whole rect with the Base
    // colour.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TrendChart::setSeries(TrendSeries series) {
    series_ = std::move(series);
    // A new series replaces any loading or error text; without this the chart would keep showing
    // the message.
    message_.clear();
    update();
}

void TrendChart::setMessage(const QString& message) {
    message_ = message;
    update();
}

PlotArea TrendChart::plotArea() const {
    return {kLeftMargin, kTopMargin, std::max(0, width() - kLeftMargin - kRightMargin),
            std::max(0, height() - kTopMargin - kBottomMargin)};
}

QString TrendChart::number(double value) const {
    return QString::fromStdString(formatFixed(value, 3, 2, numberFormat_));
}

void TrendChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    const PlotArea area = plotArea();
    const QRect frame(area.left, area.top, area.width, area.height);
    p.setPen(palette().color(QPalette::Text));
    const QString title = series_.quantity.empty() ? QString() : QString::fromStdString(series_.quantity) + QStringLiteral(" over time");
    p.drawText(QRect(area.left, 2, area.width, kTopMargin - 4), Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setPen(QColor(150, 160, 175));
    // adjusted(-1,-1,0,0) with a 1-pixel pen puts the frame just outside the pixels that points
    // can occupy, which run from area.left to area.left+width-1 and likewise for y.
    p.drawRect(frame.adjusted(-1, -1, 0, 0));
    if (!message_.isEmpty() || series_.points.empty()) {
        p.setPen(palette().color(QPalette::Text));
        p.drawText(frame, Qt::AlignCenter | Qt::TextWordWrap, message_.isEmpty() ? QStringLiteral("No values") : message_);
        return;
    }
    const TrendLayout layout = layoutTrend(series_, area);

    // The values in time order, faintly joined from column to column, then
    // one stroke per pixel column from its lowest to its highest.
    p.setPen(QPen(QColor(150, 180, 215), 1));
    for (std::size_t i = 1; i < layout.columns.size(); ++i) {
        const TrendColumn& a = layout.columns[i - 1];
        const TrendColumn& b = layout.columns[i];
        p.drawLine(QPointF(a.x, (a.yLow + a.yHigh) / 2), QPointF(b.x, (b.yLow + b.yHigh) / 2));
    }
    p.setPen(QPen(QColor(40, 90, 160), 1));
    for (const TrendColumn& c : layout.columns) {
        // yLow is the larger screen y. A column whose extremes lie under a pixel apart, for
        // example yLow 50.4 and yHigh 50.0, is drawn as one point at yLow.
        if (c.yLow - c.yHigh < 1.0) p.drawPoint(QPointF(c.x, c.yLow));
        else p.drawLine(QPointF(c.x, c.yLow), QPointF(c.x, c.yHigh));
    }
    auto line = [&](const std::optional<double>& y, const std::optional<double>& value, const QColor& colour,
                    Qt::PenStyle style, const QString& name) {
        // A line needs both its y and its value. When the runs' limits differ, makeTrendSeries
        // leaves lower and upper empty, so only the mean line is drawn.
        if (!y || !value) return;
        p.setPen(QPen(colour, 1.5, style));
        p.drawLine(QPointF(area.left, *y), QPointF(area.left + area.width - 1, *y));
        p.drawText(QRectF(2, *y - 9, kLeftMargin - 6, 18), Qt::AlignRight | Qt::AlignVCenter, number(*value));
        p.drawText(QRectF(area.left + 4, *y - 16, 120, 14), Qt::AlignLeft | Qt::AlignVCenter, name);
    };
    line(layout.lowerY, series_.lower, QColor(200, 30, 30), Qt::DashLine, QStringLiteral("lower limit"));
    line(layout.upperY, series_.upper, QColor(200, 30, 30), Qt::DashLine, QStringLiteral("upper limit"));
    line(layout.meanY, series_.mean, QColor(20, 140, 60), Qt::SolidLine, QStringLiteral("mean"));

    // The value axis' ends and the time axis' ends.
    p.setPen(palette().color(QPalette::Text));
    p.drawText(QRect(2, area.top - 8, kLeftMargin - 6, 16), Qt::AlignRight | Qt::AlignVCenter, number(layout.maximum));
    p.drawText(QRect(2, area.top + area.height - 8, kLeftMargin - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
               number(layout.minimum));
    auto when = [](double seconds) {
        return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds), Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    };
    const QRect timeRow(area.left, area.top + area.height + 4, area.width, kBottomMargin - 6);
    p.drawText(timeRow, Qt::AlignLeft | Qt::AlignVCenter, when(layout.firstSeconds));
    p.drawText(timeRow, Qt::AlignRight | Qt::AlignVCenter, when(layout.lastSeconds));
    // The note shares the time row, centred between the first and last timestamps.
    if (series_.limitsDiffer)
        p.drawText(timeRow, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("limits differ between runs"));
}

}  // namespace zm::app
