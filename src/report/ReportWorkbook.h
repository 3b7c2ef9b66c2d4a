#pragma once
// The report of a set-point run as an Excel workbook that stays live data:
//   "Report"   the heading (date, "TEC #" + cooler type) and four native
//              scatter charts, "Resistance", "dTmax", "Z" and "Time const"
//              against the set point, one series per enabled channel, named
//              by its channel;
//   "History"  the results table (ID, Channel, TSet, R, DeltaT, Z, Tau),
//              each channel's rows together, in channel order, so that every
//              series reads one block of it;
//   "Channels" the channel list (Channel, Enabled).
// A figure that is no number leaves its cell empty.
#include <string>

#include "common/Result.h"
#include "setpoint/RunResults.h"

namespace zm::report {

struct ReportHeading {
    std::string date;  // " " + the date and time, as the report shows it
    std::string name;  // setpoint::kTecPrefix + the cooler type
};

// Writes the workbook; an existing file is replaced as every data file is
// (common/AtomicFile.h: whole or not at all, through a link, keeping its
// mode). Nothing is drawn for results without rows: the sheets are written
// with their headers only. A workbook that cannot be written is told in the
// error, and nothing is printed.
Outcome writeReportWorkbook(const std::string& path, const setpoint::RunResults& results,
                                const ReportHeading& heading);

}  // namespace zm::report
