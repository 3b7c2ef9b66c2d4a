// The report's chart table: the four charts in page order with their
// captions, each reading its own quantity's values and axis.
#include <gtest/gtest.h>

#include <string>

#include "setpoint/ReportCharts.h"

namespace zm::setpoint {
namespace {

TEST(ReportCharts, FourChartsInPageOrderEachReadingItsOwnQuantity) {
    // Each quantity gets its own single value and axis maximum, so a chart that read another
    // quantity's series or axis would fail its comparison.
    ChannelSeries s;
    s.R = {1.0};
    s.DeltaT = {2.0};
    s.Z = {3.0};
    s.Tau = {4.0};
    ReportData d;
    d.R.maximum = 10.0;
    d.DeltaT.maximum = 20.0;
    d.Z.maximum = 30.0;
    d.Tau.maximum = 40.0;

    // The rows are in the page order that kReportCharts must keep.
    struct Expected {
        ReportQuantity quantity;
        std::string title;
        std::string axisCaption;
        double value;
        double axisMaximum;
    } const expected[] = {
        {ReportQuantity::R, "Resistance", "R [Ohm]", 1.0, 10.0},
        {ReportQuantity::DeltaT, "dTmax", "dTmax [K]", 2.0, 20.0},
        {ReportQuantity::Z, "Z", "Z [1/1000 K]", 3.0, 30.0},
        {ReportQuantity::Tau, "Time const", "Tau [s]", 4.0, 40.0},
    };
    // This is asserted first so the loop never indexes past the end of expected.
    ASSERT_EQ(kReportCharts.size(), std::size(expected));
    for (std::size_t i = 0; i < kReportCharts.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        const ReportChart& chart = kReportCharts[i];
        EXPECT_EQ(chart.quantity, expected[i].quantity);
        EXPECT_EQ(chart.title, expected[i].title);
        EXPECT_EQ(chart.axisCaption, expected[i].axisCaption);
        EXPECT_EQ(valuesOf(s, chart.quantity), std::vector<double>{expected[i].value});
        EXPECT_EQ(axisOf(d, chart.quantity).maximum, expected[i].axisMaximum);
    }
    // The literal is split so the hex escape ends before C, which would otherwise be read as one
    // more hex digit.
    EXPECT_EQ(std::string(kSetPointAxisCaption), "TSet [\xC2\xB0" "C]");
    // The prefix is joined straight to the part name, with no separator added.
    EXPECT_EQ(std::string(kTecPrefix) + "CP-127", "TEC #CP-127");
}

}  // namespace
}  // namespace zm::setpoint
