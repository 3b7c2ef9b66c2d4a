#pragma once
// The measurement trace chart: Seebeck voltage of one channel against the
// sample index, with four series (samples and fitted curve of each polarity).
// Points are added by index and the bottom axis shows sample times. Long
// traces are drawn decimated to the pixel width and repaints are batched to
// at most 25 a second, so 4 x 60001 points filling at 50 points a second
// stay smooth.
#include <QColor>
#include <QTimer>
#include <QWidget>
#include <array>
#include <vector>

#include "app/widgets/TraceDecimator.h"
#include "common/NumberFormat.h"

namespace zm::app {

inline constexpr int kTraceSeriesCount = 4;

class TraceChart : public QWidget {
    Q_OBJECT
public:
    static constexpr double kInitialLeftMax = 10.0;
    static constexpr double kInitialBottomMax = 24.0;
    static constexpr double kAxisHeadroom = 5.0;  // mV added when a sample exceeds the axis
    static constexpr int kMinRepaintIntervalMs = 40;

    explicit TraceChart(QWidget* parent = nullptr);

    // Empties the four series, left axis back to 10, bottom axis to
    // `bottomMax` sample indices.
    void clear(double bottomMax);
    // Empties the series and resets the left axis only.
    void clearSeries();
    // Sample point of series 0 or 1; raises the left axis above it.
    void addSample(int series, double value);
    // Point of a fitted curve, series 2 or 3.
    void addFitPoint(int series, double value);

    // Time step of the samples: the bottom axis is labelled in seconds,
    // sample index x step / 1000.
    void setLabelTimeStep(int timeStepMs);
    void setNumberFormat(const NumberFormat& nf) { nf_ = nf; }
    void setLeftMax(double max);

    double leftMax() const { return leftMax_; }
    double bottomMax() const { return bottomMax_; }
    const std::vector<double>& series(int index) const { return series_[index].values; }
    QRect plotArea() const;

    // A labelled mark of the bottom axis: at round seconds, written without
    // decimals where the marks are whole seconds, and placed so the text
    // stays inside the chart.
    struct AxisTick {
        double seconds = 0.0;
        int x = 0;         // of the mark
        QString label;
        QRect textRect;    // where the label is drawn
    };
    std::vector<AxisTick> bottomAxisTicks() const;
    int repaintCount() const { return repaintCount_; }
    bool repaintPending() const { return repaintTimer_.isActive(); }

    static QColor seriesColor(int series);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Series {
        std::vector<double> values;
        TraceDecimator decimator;
    };

    void append(int series, double value);
    void rebuildDecimation();
    void requestRepaint();
    void paintAxes(QPainter& painter, const QRect& plot) const;
    void paintSeries(QPainter& painter, const QRect& plot, int index) const;

    std::array<Series, kTraceSeriesCount> series_;
    double leftMax_ = kInitialLeftMax;
    double bottomMax_ = kInitialBottomMax;
    int labelStepMs_ = 1000;
    NumberFormat nf_;
    QTimer repaintTimer_;
    int repaintCount_ = 0;
    int decimatedWidth_ = -1;
};

}  // namespace zm::app
