#pragma once
// The control chart of the Results window: one figure of the filtered
// modules over time, a low-high stroke per pixel column, the limit lines
// (red, dashed) and the mean (green), drawn with QPainter.
#include <QWidget>

#include "app/results/TrendSeries.h"
#include "common/NumberFormat.h"

namespace zm::app {

class TrendChart : public QWidget {
    Q_OBJECT
public:
    explicit TrendChart(NumberFormat numberFormat, QWidget* parent = nullptr);

    void setSeries(TrendSeries series);
    const TrendSeries& series() const { return series_; }
    // Where the points are drawn inside the widget.
    PlotArea plotArea() const;
    // The layout the last paint used (or would use now).
    TrendLayout layout() const { return layoutTrend(series_, plotArea()); }

    // The text in place of the chart: while it loads, or why it cannot be drawn.
    void setMessage(const QString& message);
    const QString& message() const { return message_; }

    QSize sizeHint() const override { return {560, 260}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString number(double value) const;

    NumberFormat numberFormat_;
    TrendSeries series_;
    QString message_;
};

}  // namespace zm::app
