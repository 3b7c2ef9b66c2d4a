#pragma once
// The report of a set-point run: one page with the date, "TEC #" and the
// cooler type, and four charts against the set point ("Resistance",
// "dTmax", "Z" and "Time const"), one series per enabled channel, coloured
// by channel and named in the page's legend.
//
// This header needs no Qt: the command-line sweep writes the PDF through
// it. The page itself is drawn by ReportPainter.h; the charts and their
// captions are setpoint/ReportCharts.h's, which the workbook shares.
#include <string>

#include "common/Result.h"
#include "setpoint/ReportCharts.h"
#include "setpoint/RunResults.h"

namespace zm::render {

struct ReportPage {
    // Shown at the top right as given (a blank and the date and time).
    std::string date;
    // The main window's cooler type box; the page shows "TEC #" before it.
    std::string coolerType;
    setpoint::ReportData data;
};

// " " followed by the local date and time in the system locale's short
// format, as the page shows it.
std::string reportDateText();

// Writes the page as a one-page vector PDF (A4 portrait) to `path` by
// writePdfFile (render/PdfFile.h): complete or not at all, and without a
// display too. Call from the main thread.
Outcome writeReportPdf(const ReportPage& page, const std::string& path);

}  // namespace zm::render
