/*
 * Writes a set-point run's results to an Excel workbook with libxlsxwriter. The "Report" sheet
 * holds a heading and charts, "History" holds every result row grouped by channel, and "Channels"
 * shows which channels are enabled. writeHistory returns each channel's row range, and addChart
 * turns those ranges into series that point at History's cells, so the charts depend on that
 * sheet's layout. fillWorkbook builds and closes the workbook at a path it is given.
 * writeReportWorkbook runs it on a temporary path through writeFileAtomicallyWith and reports a
 * failure with the target path.
 */
#include "report/ReportWorkbook.h"

#include <xlsxwriter.h>

#include <cmath>
#include <vector>

#include "common/AtomicFile.h"
#include "setpoint/ReportCharts.h"

namespace zm::report {
namespace {

constexpr const char* kHistorySheet = "History";
constexpr const char* kChannelsSheet = "Channels";
constexpr const char* kReportSheet = "Report";
// These headers are in column order; kTSetColumn, historyColumn and the writes in writeHistory
// must agree with them.
constexpr const char* kHistoryColumns[] = {"ID", "Channel", "TSet", "R", "DeltaT", "Z", "Tau"};
constexpr lxw_col_t kTSetColumn = 2;

// The quantity's column in "History".
lxw_col_t historyColumn(setpoint::ReportQuantity q) {
    switch (q) {
        case setpoint::ReportQuantity::R: return 3;
        case setpoint::ReportQuantity::DeltaT: return 4;
        case setpoint::ReportQuantity::Z: return 5;
        case setpoint::ReportQuantity::Tau: return 6;
    }
    // This is reached only for a value outside the enum, which falls back to the R column.
    return 3;
}

// Rows of one channel in "History" (0-based sheet rows, header at 0).
struct Block {
    int channel = 0;
    // The range is inclusive and is used as is for the first and last rows of a chart series.
    lxw_row_t first = 0, last = 0;
};

void writeFigure(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, double value) {
    // A figure that is not finite leaves its cell empty.
    if (std::isfinite(value)) worksheet_write_number(sheet, row, col, value, nullptr);
}

std::vector<Block> writeHistory(lxw_worksheet* sheet, const setpoint::RunResults& results) {
    for (lxw_col_t c = 0; c < 7; ++c) worksheet_write_string(sheet, 0, c, kHistoryColumns[c], nullptr);
    std::vector<Block> blocks;
    lxw_row_t row = 1;
    // Channels go in ascending order and those with no rows are skipped, so each channel's rows
    // are contiguous. Three rows of channel 1 and two of channel 4 give the blocks {1, 1–3} and
    // {4, 4–5}.
    for (int channel = 1; channel <= setpoint::kResultChannels; ++channel) {
        const std::vector<setpoint::ResultRow> rows = results.rowsOf(channel);
        if (rows.empty()) continue;
        // rows is not empty here, so row + size - 1 is the block's last row and never lies before
        // its first.
        blocks.push_back({channel, row, static_cast<lxw_row_t>(row + rows.size() - 1)});
        for (const setpoint::ResultRow& r : rows) {
            worksheet_write_number(sheet, row, 0, r.ID, nullptr);
            worksheet_write_number(sheet, row, 1, r.Channel, nullptr);
            writeFigure(sheet, row, 2, r.TSet);
            writeFigure(sheet, row, 3, r.R);
            writeFigure(sheet, row, 4, r.DeltaT);
            writeFigure(sheet, row, 5, r.Z);
            writeFigure(sheet, row, 6, r.Tau);
            ++row;
        }
    }
    return blocks;
}

void writeChannels(lxw_worksheet* sheet, const setpoint::RunResults& results) {
    worksheet_write_string(sheet, 0, 0, "Channel", nullptr);
    worksheet_write_string(sheet, 0, 1, "Enabled", nullptr);
    for (int channel = 1; channel <= setpoint::kResultChannels; ++channel) {
        // The row number equals the channel number, with the header in row 0.
        const auto row = static_cast<lxw_row_t>(channel);
        worksheet_write_number(sheet, row, 0, channel, nullptr);
        worksheet_write_boolean(sheet, row, 1, results.channelEnabled(channel), nullptr);
    }
}

void addChart(lxw_workbook* book, lxw_worksheet* sheet, const setpoint::ReportChart& q, const std::vector<Block>& blocks,
              const setpoint::ReportData& data, lxw_row_t row, lxw_col_t col) {
    lxw_chart* chart = workbook_add_chart(book, LXW_CHART_SCATTER_STRAIGHT_WITH_MARKERS);
    chart_title_set_name(chart, q.title);
    lxw_chart_font titleFont{};
    titleFont.size = 16;
    titleFont.bold = 1;
    titleFont.color = 0x000080;  // navy
    chart_title_set_name_font(chart, &titleFont);
    chart_axis_set_name(chart->x_axis, setpoint::kSetPointAxisCaption);
    chart_axis_set_name(chart->y_axis, q.axisCaption);
    for (const Block& b : blocks) {
        lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
        // The TSet column gives each series its x figures; which quantity column gives the y
        // figures depends on the chart.
        chart_series_set_categories(series, kHistorySheet, b.first, kTSetColumn, b.last, kTSetColumn);
        const lxw_col_t column = historyColumn(q.quantity);
        chart_series_set_values(series, kHistorySheet, b.first, column, b.last, column);
        const std::string name = "Channel " + std::to_string(b.channel);
        chart_series_set_name(series, name.c_str());
    }
    const setpoint::QuantityAxis& axis = setpoint::axisOf(data, q.quantity);
    // The y range is fixed only when there is data and the range is not empty; otherwise the axis
    // is left to scale itself.
    if (!data.series.empty() && axis.maximum > axis.minimum) {
        chart_axis_set_min(chart->y_axis, axis.minimum);
        chart_axis_set_max(chart->y_axis, axis.maximum);
    }
    chart_legend_set_position(chart, LXW_CHART_LEGEND_RIGHT);
    lxw_chart_options placement{};
    placement.x_scale = 1.2;
    placement.y_scale = 1.2;
    // The chart is anchored at the given cell and enlarged by 1.2 in both directions, which the
    // spacing in fillWorkbook allows for.
    worksheet_insert_chart_opt(sheet, row, col, chart, &placement);
}

// What went wrong inside the library, in our words: its own texts speak of
// its internals ("Usually a permissions error.") and it prints them itself.
std::string libraryProblem(lxw_error error) {
    // Known codes become plain reasons.
    switch (error) {
        case LXW_ERROR_MEMORY_MALLOC_FAILED: return "out of memory";
        case LXW_ERROR_CREATING_XLSX_FILE: return "the file could not be opened for writing";
        case LXW_ERROR_CREATING_TMPFILE:
        case LXW_ERROR_READING_TMPFILE: return "no scratch file could be used in the system's temporary folder";
        case LXW_ERROR_ZIP_FILE_OPERATION:
        case LXW_ERROR_ZIP_PARAMETER_ERROR:
        case LXW_ERROR_ZIP_BAD_ZIP_FILE:
        case LXW_ERROR_ZIP_INTERNAL_ERROR:
        case LXW_ERROR_ZIP_FILE_ADD:
        case LXW_ERROR_ZIP_CLOSE: return "the workbook's contents could not be written (is the disk full?)";
        // Any other code keeps the library's own text, in parentheses.
        default: return std::string("the workbook could not be completed (") + lxw_strerror(error) + ")";
    }
}

Outcome fillWorkbook(const std::string& path, const setpoint::RunResults& results, const ReportHeading& heading) {
    lxw_workbook* book = workbook_new(path.c_str());
    // workbook_new returns null without an error code; that case is told as being out of memory.
    if (!book) return Outcome::failure(libraryProblem(LXW_ERROR_MEMORY_MALLOC_FAILED));
    // Report is added first, so it is the workbook's first sheet.
    lxw_worksheet* report = workbook_add_worksheet(book, kReportSheet);
    lxw_worksheet* history = workbook_add_worksheet(book, kHistorySheet);
    lxw_worksheet* channels = workbook_add_worksheet(book, kChannelsSheet);

    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    // The heading goes in A1 (bold) and the date in A2; the charts start at row 3, below them.
    worksheet_write_string(report, 0, 0, heading.name.c_str(), bold);
    worksheet_write_string(report, 1, 0, heading.date.c_str(), nullptr);

    const std::vector<Block> blocks = writeHistory(history, results);
    writeChannels(channels, results);
    // reportData gives the axis ranges that addChart applies to each chart's y axis.
    const setpoint::ReportData data = setpoint::reportData(results);
    // Two charts a row, each about 18 rows by 9 columns at this scale. A
    // chart needs a series: without rows there is nothing to draw.
    if (!blocks.empty())
        for (std::size_t i = 0; i < setpoint::kReportCharts.size(); ++i)
            addChart(book, report, setpoint::kReportCharts[i], blocks, data, static_cast<lxw_row_t>(3 + (i / 2) * 18),
                     static_cast<lxw_col_t>((i % 2) * 9));

    // Closing writes the file and frees the workbook, and its code alone decides the outcome.
    const lxw_error error = workbook_close(book);
    if (error == LXW_NO_ERROR) return Outcome::success();
    return Outcome::failure(libraryProblem(error));
}

}  // namespace

Outcome writeReportWorkbook(const std::string& path, const setpoint::RunResults& results,
                                const ReportHeading& heading) {
    // The library names its output and opens it only when the workbook is
    // closed, printing its own message on stderr when that fails. It is
    // given a file that exists already, beside the target: whatever keeps
    // the target from being written is found and told before it runs.
    const Outcome written = writeFileAtomicallyWith(
        path, [&](int, const std::string& temporaryPath) { return fillWorkbook(temporaryPath, results, heading); });
    // A failure of the atomic write and a failure of the library both arrive in written.error(),
    // which is prefixed here with the target path, not the temporary one.
    if (!written) return Outcome::failure("the workbook \"" + path + "\" cannot be written: " + written.error());
    return Outcome::success();
}

}  // namespace zm::report
