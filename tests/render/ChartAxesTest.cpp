// The value axes of the report's charts: R, dTmax, Z and Tau cannot be
// negative, so while no figure is, no axis runs below 0.
#include <gtest/gtest.h>

#include <vector>

#include "render/ChartAxes.h"
#include "setpoint/RunResults.h"

namespace zm::render {
namespace {

using setpoint::ReportQuantity;

struct AxisCase {
    const char* name;
    ReportQuantity quantity;
    std::vector<double> figures;  // one per set point, on channels 2 and 4
    double lowAtMost;             // the axis starts at or below this
    double lowAtLeast;            // and at or above this
};

setpoint::ReportData dataWith(const AxisCase& c) {
    setpoint::RunResults results;
    double setPoint = 25.0;
    for (double v : c.figures) {
        setpoint::ChannelFigures figures[] = {{2, 2.0, 70.0, 2.5, 0.3}, {4, 2.1, 71.0, 2.6, 0.32}};
        for (setpoint::ChannelFigures& f : figures) {
            switch (c.quantity) {
                case ReportQuantity::R: f.R = v; break;
                case ReportQuantity::DeltaT: f.DeltaT = v; break;
                case ReportQuantity::Z: f.Z = v; break;
                case ReportQuantity::Tau: f.Tau = v; break;
            }
        }
        results.add(setPoint, figures);
        setPoint += 10.0;
    }
    return setpoint::reportData(results);
}

const AxisCase kAxes[] = {
    // Every module gave the same time constant: the axis is widened around it.
    {"EqualTimeConstants", ReportQuantity::Tau, {0.31, 0.31, 0.31}, 0.31, 0.0},
    {"TimeConstantsOfZero", ReportQuantity::Tau, {0.0, 0.0, 0.0}, 0.0, 0.0},
    // The margin of 1.05 times the spread would reach below 0.
    {"ResistancesSmallAgainstTheirSpread", ReportQuantity::R, {0.5, 1.0, 2.0}, 0.5, 0.0},
    {"OneDeltaT", ReportQuantity::DeltaT, {3.0}, 3.0, 0.0},
    // Far from 0 the margin is left as it is.
    {"ResistancesWellAboveZero", ReportQuantity::R, {2.0, 3.0, 3.5}, 2.0 - 1.05 * 1.5 + 1e-9, 2.0 - 1.05 * 1.5 - 1e-9},
    // A negative figure is a fault to see, not to cut off.
    {"ANegativeZ", ReportQuantity::Z, {-0.5, 0.25, 0.75}, -0.5, -100.0},
};

void PrintTo(const AxisCase& c, std::ostream* os) { *os << c.name; }

class ValueAxisTest : public ::testing::TestWithParam<AxisCase> {};

TEST_P(ValueAxisTest, StartsAtZeroOrAboveWhileNoFigureIsNegative) {
    const AxisCase& c = GetParam();
    const setpoint::ReportData data = dataWith(c);
    const AxisRange range = valueAxisRange(data, c.quantity);
    EXPECT_LE(range.low, c.lowAtMost);
    EXPECT_GE(range.low, c.lowAtLeast);
    EXPECT_GT(range.high, range.low);
    for (double v : c.figures) {
        EXPECT_LE(range.low, v);
        EXPECT_GE(range.high, v);
    }
    const std::vector<double> ticks = tickValues(range, tickStep(range, 6));
    ASSERT_FALSE(ticks.empty());
    if (c.lowAtLeast >= 0.0) {
        EXPECT_GE(ticks.front(), 0.0) << "a tick mark below 0";
    }
}

INSTANTIATE_TEST_SUITE_P(Figures, ValueAxisTest, ::testing::ValuesIn(kAxes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SetPointAxis, SpansTheSetPointsWithAMargin) {
    const setpoint::ReportData data = dataWith({"", ReportQuantity::R, {1.0, 1.0, 1.0}, 0, 0});
    const AxisRange range = setPointAxisRange(data);
    EXPECT_LT(range.low, 25.0);
    EXPECT_GT(range.high, 45.0);
}

}  // namespace
}  // namespace zm::render
