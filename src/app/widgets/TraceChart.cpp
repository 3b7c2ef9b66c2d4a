/*
 * Paints four series over labelled axes inside fixed margins around the plot area. Every change of
 * data or settings goes through requestRepaint, whose single-shot timer lets at most one update
 * run per interval. Each series keeps its raw values beside a TraceDecimator whose columns match
 * the plot's pixel width. The columns are rebuilt on resize, on clear, and whenever a paint finds
 * the width changed. Sample indices map to x through bottomMax_ and values to y through leftMax_,
 * and both fall back to 1 when they are not positive.
 */
#include "app/widgets/TraceChart.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace zm::app {

namespace {

constexpr int kLeftMargin = 58;
constexpr int kRightMargin = 14;
constexpr int kTopMargin = 10;
constexpr int kBottomMargin = 42;
constexpr int kMinLabelSpacingPx = 70;
constexpr int kMinValueSpacingPx = 28;
constexpr int kMaxLabelDecimals = 3;
const QString kBottomTitle = QStringLiteral("time, sec");
const QString kLeftTitle = QStringLiteral("Seeback voltage, mV");

// 1, 2 or 5 times a power of ten, at least `rough`.
double niceStep(double rough) {
    // log10 of zero or a negative number has no use here, so such input gets a step of 1. For
    // rough 0.37 the magnitude is 0.1 and the loop returns 0.5.
    if (rough <= 0) return 1;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * magnitude >= rough) return factor * magnitude;
    return 10 * magnitude;
}

}  // namespace

TraceChart::TraceChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Chart1"));
    setAutoFillBackground(false);
    setMinimumSize(200, 150);
    // With the interval at 40 ms, repaints caused by data run at most 25 times a second; a paint
    // caused by the window system still runs at once.
    repaintTimer_.setSingleShot(true);
    repaintTimer_.setInterval(kMinRepaintIntervalMs);
    connect(&repaintTimer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

QColor TraceChart::seriesColor(int series) {
    static const std::array<QColor, kTraceSeriesCount> colors = {QColor(255, 0, 0), QColor(0, 0, 128),
                                                                 QColor(255, 128, 128), QColor(0, 0, 64)};
    // series indexes the array directly, so it must lie in 0 to 3.
    return colors[series];
}

void TraceChart::clear(double bottomMax) {
    // The range is set before clearSeries, so the rebuild there already maps indices to the new
    // bottom axis.
    bottomMax_ = bottomMax;
    clearSeries();
}

void TraceChart::clearSeries() {
    leftMax_ = kInitialLeftMax;
    for (Series& s : series_) s.values.clear();
    rebuildDecimation();
    requestRepaint();
}

void TraceChart::addSample(int series, double value) {
    // The axis rises only when a sample passes it, and then to 5 mV above that sample. With the
    // axis at 10, a sample of 12 makes it 17, and later samples up to 17 leave it there. Fit
    // points never move it.
    if (value > leftMax_) leftMax_ = value + kAxisHeadroom;
    append(series, value);
}

void TraceChart::addFitPoint(int series, double value) { append(series, value); }

void TraceChart::append(int series, double value) {
    Series& s = series_[series];
    s.values.push_back(value);
    // The new point's index is its position in values, so the columns stay in step with the vector
    // without a rebuild.
    s.decimator.add(s.values.size() - 1, value);
    requestRepaint();
}

void TraceChart::setLabelTimeStep(int timeStepMs) {
    labelStepMs_ = timeStepMs;
    requestRepaint();
}

void TraceChart::setLeftMax(double max) {
    leftMax_ = max;
    requestRepaint();
}

QRect TraceChart::plotArea() const {
    return rect().adjusted(kLeftMargin, kTopMargin, -kRightMargin, -kBottomMargin);
}

void TraceChart::rebuildDecimation() {
    // The width is kept at least 1 so that a chart narrower than its margins still has one column.
    // The width is stored so that paintEvent can tell when the columns are stale.
    decimatedWidth_ = std::max(plotArea().width(), 1);
    for (Series& s : series_) {
        s.decimator.reset(static_cast<std::size_t>(decimatedWidth_), bottomMax_);
        s.decimator.rebuild(s.values);
    }
}

void TraceChart::requestRepaint() {
    // Coalesce: the first change starts the timer, later ones ride along.
    if (!repaintTimer_.isActive()) repaintTimer_.start();
}

void TraceChart::resizeEvent(QResizeEvent* event) {
    rebuildDecimation();
    QWidget::resizeEvent(event);
}

void TraceChart::paintEvent(QPaintEvent*) {
    ++repaintCount_;
    // decimatedWidth_ starts at -1, so the first paint builds the columns if no resize has yet.
    // Later it catches any plot width other than the one the columns were built for.
    if (decimatedWidth_ != std::max(plotArea().width(), 1)) rebuildDecimation();
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QRect plot = plotArea();
    painter.fillRect(plot, Qt::white);
    // Lowered inner bevel.
    painter.setPen(palette().dark().color());
    painter.drawLine(plot.topLeft(), plot.topRight());
    painter.drawLine(plot.topLeft(), plot.bottomLeft());
    painter.setPen(palette().light().color());
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.topRight(), plot.bottomRight());
    paintAxes(painter, plot);
    painter.save();
    // Clipping one pixel inside the bevel keeps the frame and axes clear of lines that run above
    // leftMax_ (fit points do not raise it) or past bottomMax_ to the right.
    painter.setClipRect(plot.adjusted(1, 1, -1, -1));
    for (int i = 0; i < kTraceSeriesCount; ++i) paintSeries(painter, plot, i);
    painter.restore();
}

std::vector<TraceChart::AxisTick> TraceChart::bottomAxisTicks() const {
    const QFontMetrics fm(font());
    const QRect plot = plotArea();
    const double stepS = labelStepMs_ / 1000.0;
    const double spanS = bottomMax_ > 0 && stepS > 0 ? bottomMax_ * stepS : 0.0;
    // The rough step is the number of seconds that 70 pixels cover. For bottomMax 24, a 1000 ms
    // step and a 500 px plot, the span is 24 s, the rough step 3.36 and the nice step 5 s, giving
    // marks at 0, 5, 10, 15 and 20.
    const double tickS = spanS > 0 ? niceStep(spanS * kMinLabelSpacingPx / std::max(plot.width(), 1)) : 1.0;
    // Decimals enough for the marks: none for whole seconds.
    int decimals = 0;
    // Decimals are added until the step times ten to their power is within 1e-6 of a whole number,
    // up to three: 5 gets none, 0.5 one, 0.02 two.
    while (decimals < kMaxLabelDecimals &&
           std::fabs(tickS * std::pow(10.0, decimals) - std::round(tickS * std::pow(10.0, decimals))) > 1e-6)
        ++decimals;

    std::vector<AxisTick> ticks;
    // The 1e-9 keeps a span that is an exact multiple of the step, such as 25 s with a 5 s step,
    // from losing its last mark to rounding.
    const int count = spanS > 0 ? static_cast<int>(std::floor(spanS / tickS + 1e-9)) : 0;
    for (int k = 0; k <= count; ++k) {
        AxisTick tick;
        tick.seconds = k * tickS;
        tick.x = plot.left() + (spanS > 0 ? static_cast<int>(tick.seconds / spanS * plot.width()) : 0);
        tick.label = QString::number(tick.seconds, 'f', decimals);
        // QString::number always writes a point, so it is swapped for the configured separator.
        tick.label.replace(QLatin1Char('.'), QLatin1Char(nf_.decimalSeparator));
        const int w = fm.horizontalAdvance(tick.label);
        // A label is centred on its mark, then pushed inside the widget so it ends at least a
        // pixel before the right edge. The max with 0 keeps clamp's bounds in order when the label
        // is wider than the widget.
        const int left = std::clamp(tick.x - w / 2, 0, std::max(width() - w - 1, 0));
        tick.textRect = QRect(left, plot.bottom() + 5, w, fm.height());
        ticks.push_back(tick);
    }
    return ticks;
}

void TraceChart::paintAxes(QPainter& painter, const QRect& plot) const {
    const QFontMetrics fm(painter.font());
    painter.setPen(palette().windowText().color());
    for (const AxisTick& tick : bottomAxisTicks()) {
        painter.drawLine(tick.x, plot.bottom(), tick.x, plot.bottom() + 4);
        painter.drawText(tick.textRect, Qt::AlignLeft | Qt::AlignTop, tick.label);
    }
    const double yMax = leftMax_ > 0 ? leftMax_ : 1.0;
    // The left axis uses the same rule with 28 px. For leftMax 10 and a 200 px plot the rough step
    // is 1.4 and the step 2, so marks fall at 0 to 10. The 1e-9 in the loop keeps the top mark
    // despite the sum drifting.
    const double yStep = niceStep(yMax * kMinValueSpacingPx / std::max(plot.height(), 1));
    for (double v = 0; v <= yMax + 1e-9; v += yStep) {
        const int y = plot.bottom() - static_cast<int>(v / yMax * plot.height());
        painter.drawLine(plot.left() - 4, y, plot.left(), y);
        const QString label = QString::fromStdString(formatGeneral(v, nf_, 6));
        // The label ends 6 px left of the axis, and its baseline sits half an ascent below the
        // mark, which roughly centres the text on it.
        painter.drawText(plot.left() - 6 - fm.horizontalAdvance(label), y + fm.ascent() / 2, label);
    }
    painter.drawText(plot.left() + (plot.width() - fm.horizontalAdvance(kBottomTitle)) / 2, height() - 4 - fm.descent(),
                     kBottomTitle);
    painter.save();
    // After the translation and a quarter turn anticlockwise, the title reads from bottom to top.
    // Starting it half its length below the plot's middle centres it on the plot's height.
    painter.translate(fm.ascent() + 2, plot.top() + (plot.height() + fm.horizontalAdvance(kLeftTitle)) / 2);
    painter.rotate(-90);
    painter.drawText(0, 0, kLeftTitle);
    painter.restore();
}

void TraceChart::paintSeries(QPainter& painter, const QRect& plot, int index) const {
    const Series& s = series_[index];
    if (s.values.empty()) return;
    const double xMax = bottomMax_ > 0 ? bottomMax_ : 1.0;
    const double yMax = leftMax_ > 0 ? leftMax_ : 1.0;
    const double xScale = plot.width() / xMax;
    const double yScale = plot.height() / yMax;
    // x comes from a point's own index, not from its column, so each vertex sits at its true
    // position. With xMax 24 and a 500 px plot, one index step is about 20.8 px.
    auto xOf = [&](std::size_t i) { return plot.left() + static_cast<double>(i) * xScale; };
    auto yOf = [&](double v) { return plot.bottom() - v * yScale; };
    QPolygonF line;
    line.reserve(static_cast<qsizetype>(4 * s.decimator.columnCount()));
    for (const TraceColumn& c : s.decimator.columns()) {
        // Each column gives up to four vertices: the first point, then a vertical stroke from min
        // to max at the first point's x, then the last point. The stroke is added only when more
        // than two points fell into the column, because with two points the min and max are the
        // first and last.
        if (c.count == 0) continue;
        line.append({xOf(c.firstIndex), yOf(c.first)});
        if (c.count > 2) {
            const double x = xOf(c.firstIndex);
            line.append({x, yOf(c.min)});
            line.append({x, yOf(c.max)});
        }
        if (c.count > 1) line.append({xOf(c.lastIndex), yOf(c.last)});
    }
    painter.setPen(QPen(seriesColor(index), 1));
    // A series whose columns give only one vertex is drawn as a dot.
    if (line.size() == 1) painter.drawPoint(line.front());
    else painter.drawPolyline(line);
}

}  // namespace zm::app
