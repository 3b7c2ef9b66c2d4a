// The trace chart: decimation, axes and batched repaints.
#include "WaitFor.h"
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <random>

#include "app/widgets/TraceChart.h"
#include "app/widgets/TraceDecimator.h"

using namespace zm::app;
using zm::NumberFormat;

// Feeds random values into the decimator one at a time, then checks every column against a
// brute-force grouping of the same points. The cases cover many points over 640 columns, fewer
// points than columns (50 into 640, so most columns stay empty), only 7 columns, and 300 points
// against an xMax of 200, so some indices lie beyond xMax.
TEST(TraceDecimator, IncrementalColumnsMatchABruteForceSplit) {
    struct Case {
        std::size_t points, columns;
        double xMax;
    };
    const Case cases[] = {{60001, 640, 60000}, {50, 640, 500}, {1000, 7, 999}, {300, 100, 200} /* past xMax */};
    // A fixed seed makes every run draw the same values, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> value(-5, 200);
    for (const auto& c : cases) {
        std::vector<double> values(c.points);
        for (double& v : values) v = value(rng);
        TraceDecimator d;
        d.reset(c.columns, c.xMax);
        for (std::size_t i = 0; i < values.size(); ++i) d.add(i, values[i]);
        // Brute force: every point's column, then min/max/first/last per column.
        std::vector<std::vector<std::size_t>> members(c.columns);
        for (std::size_t i = 0; i < values.size(); ++i) {
            // A point's column is floor(i / xMax * columns), clamped to the last column. For 60001
            // points over 60000, i = 60000 gives exactly 640 and is clamped to 639; with xMax 200
            // and 100 columns, i = 250 gives 125, also clamped, so every point past xMax lands in
            // column 99.
            const auto col = std::min<std::size_t>(static_cast<std::size_t>(i / c.xMax * c.columns), c.columns - 1);
            members[col].push_back(i);
        }
        ASSERT_EQ(d.columnCount(), c.columns);
        for (std::size_t col = 0; col < c.columns; ++col) {
            const TraceColumn& got = d.columns()[col];
            // The count is compared for every column, empty ones included, before the empty ones
            // are skipped.
            ASSERT_EQ(got.count, members[col].size()) << c.points << " col " << col;
            if (members[col].empty()) continue;
            EXPECT_EQ(got.firstIndex, members[col].front());
            EXPECT_EQ(got.lastIndex, members[col].back());
            double lo = values[members[col].front()], hi = lo;
            for (auto i : members[col]) lo = std::min(lo, values[i]), hi = std::max(hi, values[i]);
            EXPECT_EQ(got.min, lo);
            EXPECT_EQ(got.max, hi);
        }
        // Rebuilding from the whole vector must give the same columns as the incremental adds;
        // only the counts are compared here.
        TraceDecimator rebuilt;
        rebuilt.reset(c.columns, c.xMax);
        rebuilt.rebuild(values);
        for (std::size_t col = 0; col < c.columns; ++col) EXPECT_EQ(rebuilt.columns()[col].count, d.columns()[col].count);
    }
}

// With xMax 0 the brute-force formula above would divide by zero. The decimator is expected to put
// index 0 in the first column and index 5 in the last, one point in each.
TEST(TraceDecimator, ZeroRangeDoesNotDivideByZero) {
    TraceDecimator d;
    d.reset(10, 0);
    d.add(0, 1.0);
    d.add(5, 2.0);
    EXPECT_EQ(d.columns().back().count, 1u);
    EXPECT_EQ(d.columns().front().count, 1u);
}

// The chart is shown at 600 by 300 and the test waits until it is exposed, so plotArea, ticks and
// grab reflect a laid-out widget.
class TraceChartTest : public ::testing::Test {
protected:
    TraceChart chart;
    void SetUp() override {
        chart.resize(600, 300);
        chart.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    }
};

TEST_F(TraceChartTest, AxesFollowClearAndSamples) {
    // The argument is a sample count: 10 s at 20 ms a sample is 500 samples, which becomes the
    // bottom maximum. The left axis starts at 10.
    chart.clear(10 * 1000 / 20.0);
    EXPECT_EQ(chart.bottomMax(), 500);
    EXPECT_EQ(chart.leftMax(), 10);
    chart.addSample(0, 12.3);
    // 12.3 is above 10 and lifts the left maximum to 17.3, five above the sample.
    EXPECT_DOUBLE_EQ(chart.leftMax(), 17.3);
    // 15.0 is below the current 17.3, so the axis does not move for it either.
    chart.addSample(1, 15.0);
    chart.addSample(0, 17.3);  // not above: stays
    EXPECT_DOUBLE_EQ(chart.leftMax(), 17.3);
    chart.addFitPoint(2, 40.0);  // fitted curves never move the axis
    EXPECT_DOUBLE_EQ(chart.leftMax(), 17.3);
    // Series 0 received two samples and series 1 one; the fit point went into series 2.
    EXPECT_EQ(chart.series(0).size(), 2u);
    EXPECT_EQ(chart.series(1).size(), 1u);
    EXPECT_EQ(chart.series(2).size(), 1u);
    // Clearing only the series returns the axes to what the last clear set: 10 on the left, 500 at
    // the bottom.
    chart.clearSeries();
    EXPECT_EQ(chart.leftMax(), 10);
    EXPECT_EQ(chart.bottomMax(), 500);
    for (int s = 0; s < kTraceSeriesCount; ++s) EXPECT_TRUE(chart.series(s).empty());
}

// Measuring time is samples times step: 500 × 20 ms = 10 s, labelled every 2 s; 2000 × 20 ms = 40
// s, every 10; 60000 × 20 ms = 1200 s, every 200; 10 × 20 ms = 0.2 s, every 0.05 with two
// decimals; 15 × 100 ms = 1.5 s, every 0.2, ending at 1.4 because 1.6 would lie past the end.
TEST_F(TraceChartTest, BottomAxisIsLabelledInRoundSecondsThatStayInside) {
    // The chart is 600 pixels wide: a label every 70 pixels or more.
    struct Case {
        double samples;
        int stepMs;
        NumberFormat nf;
        QStringList labels;
    };
    const NumberFormat point = NumberFormat::invariant();
    // The labels of this case show ',' as the decimal separator.
    const NumberFormat comma{',', '.'};
    const Case cases[] = {
        {500, 20, point, {"0", "2", "4", "6", "8", "10"}},
        {2000, 20, point, {"0", "10", "20", "30", "40"}},
        {60000, 20, point, {"0", "200", "400", "600", "800", "1000", "1200"}},
        {10, 20, point, {"0.00", "0.05", "0.10", "0.15", "0.20"}},
        {15, 100, comma, {"0,0", "0,2", "0,4", "0,6", "0,8", "1,0", "1,2", "1,4"}},
        {0, 20, point, {"0"}},  // no measuring time: nothing but the origin
    };
    for (const Case& c : cases) {
        chart.setNumberFormat(c.nf);
        chart.setLabelTimeStep(c.stepMs);
        chart.clear(c.samples);
        QStringList labels;
        const auto ticks = chart.bottomAxisTicks();
        for (const auto& tick : ticks) {
            labels << tick.label;
            // Each label's text must lie wholly inside the widget, the first and last included.
            EXPECT_TRUE(chart.rect().contains(tick.textRect)) << tick.label.toStdString() << " of " << c.samples;
        }
        EXPECT_EQ(labels, c.labels) << c.samples << " samples of " << c.stepMs << " ms";
        // The marks sit where their seconds fall on the sample axis.
        const QRect plot = chart.plotArea();
        for (const auto& tick : ticks) {
            // Seconds are turned back into samples: 2 s at 20 ms is 100 samples, a fifth of 500,
            // so the mark should sit at plot.left() plus a fifth of the width, within one pixel.
            // With no samples, every mark belongs at the left edge.
            const double samples = tick.seconds * 1000.0 / c.stepMs;
            const double expected = plot.left() + (c.samples > 0 ? samples / c.samples * plot.width() : 0.0);
            EXPECT_NEAR(tick.x, expected, 1.0) << tick.label.toStdString();
        }
        // Neighbouring labels do not overlap.
        for (std::size_t i = 1; i < ticks.size(); ++i)
            EXPECT_LT(ticks[i - 1].textRect.right(), ticks[i].textRect.left()) << ticks[i].label.toStdString();
    }
}

TEST_F(TraceChartTest, ManyAppendsCauseOneRepaint) {
    // Any repaint still pending from showing the chart is let finish first, so the baseline count
    // does not move afterwards.
    ZM_WAIT_FOR(!chart.repaintPending(), 5000);
    QApplication::processEvents();
    const int before = chart.repaintCount();
    chart.clear(60000);
    // Appending is expected only to schedule a repaint: the count stays the same until the event
    // loop runs, and then rises by exactly one for all 5000 samples.
    for (int i = 0; i < 5000; ++i) chart.addSample(0, i % 100);
    EXPECT_TRUE(chart.repaintPending());
    EXPECT_EQ(chart.repaintCount(), before);
    ZM_WAIT_FOR(!chart.repaintPending(), 5000);
    QApplication::processEvents();
    EXPECT_EQ(chart.repaintCount(), before + 1);
}

TEST_F(TraceChartTest, SeriesArePaintedInTheirColours) {
    // With 100 samples and values below 10, the left axis stays 0 to 10, so 2.5 and 7.5 sit at a
    // quarter and three quarters of the plot height.
    chart.clear(100);
    for (int i = 0; i <= 100; ++i) {
        chart.addSample(0, 2.5);  // a quarter of the axis
        chart.addSample(1, 7.5);
    }
    const QImage image = chart.grab().toImage();
    const QRect plot = chart.plotArea();
    auto rowHas = [&](double value, const QColor& colour) {
        // A value maps to a row measured up from the plot's bottom; three rows around it are tried
        // at the horizontal centre, allowing for a line one pixel off.
        const int y = plot.bottom() - static_cast<int>(value / 10.0 * plot.height());
        for (int dy = -1; dy <= 1; ++dy)
            if (image.pixelColor(plot.center().x(), y + dy) == colour) return true;
        return false;
    };
    EXPECT_TRUE(rowHas(2.5, TraceChart::seriesColor(0)));
    EXPECT_TRUE(rowHas(7.5, TraceChart::seriesColor(1)));
    // The row for 5.0 lies between the two traces; series 0's colour there would mean its line was
    // drawn somewhere other than its value.
    EXPECT_FALSE(rowHas(5.0, TraceChart::seriesColor(0)));
}
