/*
 * Paints the set-point report page on any QPainter, in fixed page units of tenths of a millimetre
 * that are then scaled to the target. paintReportPage sets up that scaling and draws the header.
 * It then calls drawLegend, whose returned bottom edge decides where the chart grid starts, and
 * then calls drawChart for each entry of kReportCharts in two columns. drawChart maps figures
 * through the axis ranges from ChartAxes and colours each series with channelColour. The legend
 * uses the same colours, so they match. The image and the PDF are both drawn through
 * paintReportPage.
 */
#include "render/ReportPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "render/ChartAxes.h"

namespace zm::render {

using setpoint::kReportCharts;
using setpoint::kSetPointAxisCaption;
using setpoint::kTecPrefix;
using setpoint::ReportChart;
using setpoint::ReportQuantity;
using setpoint::valuesOf;

namespace {

const QColor kNavy(0, 0, 128);
const QColor kAxisColour(60, 60, 60);
const QColor kGridColour(205, 205, 205);

// Page layout, in tenths of a millimetre.
constexpr double kMargin = 120.0;
// These are heights from the top of the page; the navy rule sits 20 units above kLegendTop.
constexpr double kHeaderTop = 110.0;
constexpr double kLegendTop = 260.0;
constexpr double kLegendEntryWidth = 300.0;
constexpr double kLegendRowHeight = 55.0;
// The charts end 11 mm above the page's bottom edge.
constexpr double kChartsBottom = kPageHeight - 110.0;
constexpr double kChartGap = 50.0;

// 16 point, the charts' title size; the other texts are scaled from it.
constexpr double kTitlePixels = 56.0;
constexpr double kNamePixels = 64.0;
constexpr double kTextPixels = 34.0;
constexpr double kLabelPixels = 28.0;

// Sizes are in page units, so they scale with the page. setPixelSize takes an int, so fractions
// are cut off. The style hint lets Qt pick a sans-serif face where none is named "Sans Serif".
QFont pixelFont(double pixels, bool bold = false) {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(static_cast<int>(pixels));
    font.setBold(bold);
    return font;
}

QString tickText(double v, double step) {
    // The number of decimals follows the step's order of magnitude. A step of 0.5 gives log10 ≈
    // -0.30, floor -1, so 1 decimal; a step of 20 gives -1, clamped to 0; tiny steps stop at 6.
    // The 1e-9 keeps a log10 of about -1 for a step of 0.1 from flooring one lower through
    // rounding.
    const int decimals = std::clamp(static_cast<int>(-std::floor(std::log10(step) + 1e-9)), 0, 6);
    return QLocale().toString(v, 'f', decimals);
}

void drawChart(QPainter& p, const QRectF& cell, const ReportChart& chart, const ReportPage& page) {
    const setpoint::ReportData& d = page.data;
    p.setPen(QPen(kGridColour, 3));
    p.setBrush(Qt::NoBrush);
    // The cell's frame is drawn first; the title and the plot go inside it.
    p.drawRect(cell);

    p.setFont(pixelFont(kTitlePixels));
    p.setPen(kNavy);
    const QRectF titleRect(cell.left(), cell.top() + 15, cell.width(), kTitlePixels * 1.4);
    p.drawText(titleRect, Qt::AlignCenter, QString::fromUtf8(chart.title));

    // The plot leaves 190 units on the left for the tick labels and the rotated caption, 45 on the
    // right, and 150 below for the x labels and caption.
    const QRectF plot(cell.left() + 190, titleRect.bottom() + 30, cell.width() - 190 - 45,
                      cell.bottom() - titleRect.bottom() - 30 - 150);
    const AxisRange yr = valueAxisRange(d, chart.quantity);
    const AxisRange xr = setPointAxisRange(d);
    // These are linear maps from figures to page units. y is taken from the plot's bottom because
    // page y grows downward. Both divide by the range's width, so they need each range's high
    // above its low.
    const auto xAt = [&](double x) { return plot.left() + (x - xr.low) / (xr.high - xr.low) * plot.width(); };
    const auto yAt = [&](double y) { return plot.bottom() - (y - yr.low) / (yr.high - yr.low) * plot.height(); };

    // Grid and tick labels.
    p.setFont(pixelFont(kLabelPixels));
    const QFontMetricsF fm(p.font());
    // Ticks aim at about 6 on the value axis and 5 on the set-point axis; the same step sets how
    // many decimals the labels show.
    const double yStep = tickStep(yr, 6);
    for (double v : tickValues(yr, yStep)) {
        const double y = yAt(v);
        p.setPen(QPen(kGridColour, 2, Qt::DashLine));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(kAxisColour);
        // Each label is right-aligned in a 165-wide box that ends 15 units left of the plot, and
        // is centred on its grid line.
        p.drawText(QRectF(plot.left() - 180, y - fm.height() / 2, 165, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   tickText(v, yStep));
    }
    const double xStep = tickStep(xr, 5);
    for (double v : tickValues(xr, xStep)) {
        const double x = xAt(v);
        p.setPen(QPen(kGridColour, 2, Qt::DashLine));
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        p.setPen(kAxisColour);
        p.drawText(QRectF(x - 100, plot.bottom() + 10, 200, fm.height()), Qt::AlignHCenter | Qt::AlignTop,
                   tickText(v, xStep));
    }
    p.setPen(QPen(kAxisColour, 3));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());

    // Axis captions.
    p.setFont(pixelFont(kLabelPixels, true));
    // The x caption sits below the tick labels, one label height plus 15 under the plot.
    p.drawText(QRectF(plot.left(), plot.bottom() + 15 + fm.height(), plot.width(), fm.height() * 1.5),
               Qt::AlignHCenter | Qt::AlignTop, QString::fromUtf8(kSetPointAxisCaption));
    // The y caption is drawn turned a quarter anticlockwise about a point left of the plot's
    // middle, so its box is laid out with x running along the plot's height. Restoring the painter
    // undoes the turn.
    p.save();
    p.translate(cell.left() + 10, plot.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-plot.height() / 2, 0, plot.height(), fm.height() * 1.4), Qt::AlignHCenter | Qt::AlignTop,
               QString::fromUtf8(chart.axisCaption));
    p.restore();

    // One line per enabled channel, in the order its rows were added, with
    // a mark at each point; a figure that is no number breaks the line.
    p.save();
    // The clip is 12 units wider than the plot on every side, so marks of radius 11 on the edges
    // stay whole while points far outside the axes are cut.
    p.setClipRect(plot.adjusted(-12, -12, 12, 12));
    p.setRenderHint(QPainter::Antialiasing, true);
    for (const setpoint::ChannelSeries& s : d.series) {
        const std::vector<double>& ys = valuesOf(s, chart.quantity);
        const QColor colour = channelColour(s.channel);
        QPainterPath path;
        bool open = false;
        std::vector<QPointF> marks;
        // Set points and figures pair by index; if their lengths differ, the series stops at the
        // shorter one.
        for (std::size_t i = 0; i < s.TSet.size() && i < ys.size(); ++i) {
            // A point that is not finite ends the current subpath, and the next finite point
            // starts a new one with moveTo. Figures 1, NaN, 3, 4 give a lone mark at 1 and a line
            // from 3 to 4.
            if (!std::isfinite(s.TSet[i]) || !std::isfinite(ys[i])) {
                open = false;
                continue;
            }
            const QPointF pt(xAt(s.TSet[i]), yAt(ys[i]));
            if (open) path.lineTo(pt);
            else path.moveTo(pt);
            open = true;
            marks.push_back(pt);
        }
        p.setPen(QPen(colour, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        // Marks are drawn after the line so they sit on top of it.
        p.setBrush(colour);
        p.setPen(QPen(colour.darker(130), 2));
        for (const QPointF& m : marks) p.drawEllipse(m, 11, 11);
    }
    p.restore();

    // The grid and axes are still drawn for an empty run; only the message marks it.
    if (d.series.empty()) {
        p.setFont(pixelFont(kTextPixels));
        p.setPen(kAxisColour);
        p.drawText(plot, Qt::AlignCenter, QStringLiteral("No results"));
    }
}

// "Channel N" with its colour for every series; rows as needed.
double drawLegend(QPainter& p, const ReportPage& page) {
    // Entries are 300 units wide and wrap to a new row when the next one would pass the right
    // margin; the +1 allows for rounding. With 1860 units between the margins, six entries fit a
    // row.
    double x = kMargin;
    double y = kLegendTop;
    p.setFont(pixelFont(kTextPixels));
    const QFontMetricsF fm(p.font());
    for (const setpoint::ChannelSeries& s : page.data.series) {
        if (x + kLegendEntryWidth > kPageWidth - kMargin + 1) {
            x = kMargin;
            y += kLegendRowHeight;
        }
        const QColor colour = channelColour(s.channel);
        const double mid = y + kLegendRowHeight / 2;
        p.setPen(QPen(colour, 8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x, mid), QPointF(x + 70, mid));
        p.setBrush(colour);
        p.setPen(QPen(colour.darker(130), 2));
        p.drawEllipse(QPointF(x + 35, mid), 11, 11);
        p.setPen(Qt::black);
        p.drawText(QRectF(x + 85, y, kLegendEntryWidth - 90, kLegendRowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Channel %1").arg(s.channel));
        x += kLegendEntryWidth;
    }
    // This is the bottom of the last row, returned even with no series, so the charts always start
    // below at least one legend row.
    return y + kLegendRowHeight;
}

}  // namespace

QColor channelColour(int channel) {
    static const QColor colours[] = {
        QColor(31, 119, 180), QColor(214, 39, 40),  QColor(44, 160, 44),  QColor(255, 127, 14),
        QColor(148, 103, 189), QColor(140, 86, 75), QColor(227, 119, 194), QColor(100, 100, 100),
        QColor(188, 189, 34),  QColor(23, 190, 207),
    };
    // Channels outside 1 to 10 are clamped: 0 gets channel 1's colour and 12 gets channel 10's.
    return colours[static_cast<std::size_t>(std::clamp(channel, 1, 10) - 1)];
}

void paintReportPage(QPainter& painter, const QRectF& target, const ReportPage& page) {
    painter.save();
    // One scale for both axes keeps the A4 proportions, and the spare space is split evenly to
    // centre the page. A 1050×2000 target gives scale 0.5, a 1050×1485 page, and 257.5 free above
    // and below.
    const double scale = std::min(target.width() / kPageWidth, target.height() / kPageHeight);
    painter.translate(target.left() + (target.width() - kPageWidth * scale) / 2,
                      target.top() + (target.height() - kPageHeight * scale) / 2);
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    // Header: the cooler type at the left, the date at the right.
    painter.setPen(Qt::black);
    painter.setFont(pixelFont(kNamePixels, true));
    painter.drawText(QRectF(kMargin, kHeaderTop, kPageWidth * 0.62, kNamePixels * 1.6),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromUtf8(kTecPrefix) + QString::fromStdString(page.coolerType));
    painter.setFont(pixelFont(kTextPixels));
    painter.drawText(QRectF(kPageWidth * 0.55, kHeaderTop, kPageWidth * 0.45 - kMargin, kNamePixels * 1.6),
                     Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(page.date));
    painter.setPen(QPen(kNavy, 4));
    painter.drawLine(QPointF(kMargin, kLegendTop - 20), QPointF(kPageWidth - kMargin, kLegendTop - 20));

    // Where the charts start depends on how many legend rows were drawn. The height left down to
    // kChartsBottom is split into two rows of cells with a gap between them.
    const double chartsTop = drawLegend(painter, page) + 30;
    const double cellWidth = (kPageWidth - 2 * kMargin - kChartGap) / 2;
    const double cellHeight = (kChartsBottom - chartsTop - kChartGap) / 2;
    for (std::size_t i = 0; i < kReportCharts.size(); ++i) {
        // Even indices go on the left and odd ones on the right, each pair one row lower than the
        // last.
        const double x = kMargin + static_cast<double>(i % 2) * (cellWidth + kChartGap);
        const double y = chartsTop + static_cast<double>(i / 2) * (cellHeight + kChartGap);
        drawChart(painter, QRectF(x, y, cellWidth, cellHeight), kReportCharts[i], page);
    }
    painter.restore();
}

QImage renderReportImage(const ReportPage& page, const QSize& size) {
    // The image is filled white first because the page draws no background of its own.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Antialiasing here also smooths the lines and frames; paintReportPage turns on only text
    // antialiasing.
    painter.setRenderHint(QPainter::Antialiasing, true);
    paintReportPage(painter, QRectF(QPointF(0, 0), QSizeF(size)), page);
    painter.end();
    return image;
}

}  // namespace zm::render
