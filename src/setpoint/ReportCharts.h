#pragma once
// The report's charts, shared by the page (render) and the workbook
// (report): four quantities against the set point, in page order, each
// with its title and axis caption, and the name line's "TEC #" before the
// cooler type.
#include <array>
#include <vector>

#include "setpoint/RunResults.h"

namespace zm::setpoint {

inline constexpr const char* kTecPrefix = "TEC #";

enum class ReportQuantity { R, DeltaT, Z, Tau };

struct ReportChart {
    ReportQuantity quantity;
    const char* title;
    const char* axisCaption;
};

inline constexpr std::array<ReportChart, 4> kReportCharts = {{
    {ReportQuantity::R, "Resistance", "R [Ohm]"},
    {ReportQuantity::DeltaT, "dTmax", "dTmax [K]"},
    {ReportQuantity::Z, "Z", "Z [1/1000 K]"},
    {ReportQuantity::Tau, "Time const", "Tau [s]"},
}};

// The set point's axis caption, in UTF-8.
inline constexpr const char* kSetPointAxisCaption = "TSet [\xC2\xB0" "C]";

// A channel's values of the quantity, and the quantity's axis.
inline const std::vector<double>& valuesOf(const ChannelSeries& s, ReportQuantity q) {
    switch (q) {
        case ReportQuantity::R: return s.R;
        case ReportQuantity::DeltaT: return s.DeltaT;
        case ReportQuantity::Z: return s.Z;
        case ReportQuantity::Tau: return s.Tau;
    }
    return s.R;
}

inline const QuantityAxis& axisOf(const ReportData& d, ReportQuantity q) {
    switch (q) {
        case ReportQuantity::R: return d.R;
        case ReportQuantity::DeltaT: return d.DeltaT;
        case ReportQuantity::Z: return d.Z;
        case ReportQuantity::Tau: return d.Tau;
    }
    return d.R;
}

}  // namespace zm::setpoint
