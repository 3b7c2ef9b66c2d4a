/*
 * Streams module listings from a ModulePages callback into a CSV file or an xlsx workbook, pulling
 * pages until an empty one arrives. Both writers go through writeFileAtomicallyWith. The CSV is
 * written to the file descriptor it supplies, while libxlsxwriter fills the temporary path by
 * name. A page that fails stops the export and its error becomes the outcome. Both formats share
 * the captions from exportColumns, and their column order matches csvLine and the cell indices in
 * fillWorkbook.
 */
#include "app/results/ModuleExport.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "common/AtomicFile.h"

namespace zm::app {

namespace {

// Shortest text that reads back as the same double.
std::string exact(const OptionalNumber& v) {
    // to_chars without a format gives the shortest text that reads back exactly, for example 0.1
    // becomes "0.1". An absent value gives an empty field.
    if (!v) return {};
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *v);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

std::string csvField(const std::string& v) {
    // Quoted only when the field holds a comma, a quote, CR or LF; inner quotes are doubled, so
    // a"b becomes "a""b".
    if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
    std::string quoted = "\"";
    for (const char c : v) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + '"';
}

std::string verdictOf(const std::optional<bool>& passed) { return passed ? (*passed ? "pass" : "fail") : ""; }

// The start time and run id go out unquoted and the channel as an integer; absent optional fields
// are left empty.
std::string csvLine(const ModuleListing& m) {
    return m.startedUtc + ',' + m.runId + ',' + csvField(m.host) + ',' + csvField(m.coolerType) + ',' +
           csvField(m.batch.value_or("")) + ',' + std::to_string(m.channel) + ',' + csvField(m.serial.value_or("")) + ',' +
           exact(m.resistance) + ',' + exact(m.figureOfMerit) + ',' + exact(m.deltaTMax) + ',' + exact(m.timeConstant) +
           ',' + verdictOf(m.passed) + "\r\n";
}

std::string joinedColumns() {
    std::string line;
    for (const std::string& c : exportColumns()) line += (line.empty() ? "" : ",") + c;
    return line + "\r\n";
}

lxw_worksheet* addSheet(lxw_workbook* book, int number) {
    // The first sheet is "Modules" and later ones are "Modules 2", "Modules 3" and so on.
    const std::string name = number == 1 ? "Modules" : "Modules " + std::to_string(number);
    lxw_worksheet* sheet = workbook_add_worksheet(book, name.c_str());
    if (!sheet) return nullptr;
    lxw_col_t c = 0;
    for (const std::string& caption : exportColumns()) worksheet_write_string(sheet, 0, c++, caption.c_str(), nullptr);
    return sheet;
}

void writeText(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const std::optional<std::string>& text) {
    if (text && !text->empty()) worksheet_write_string(sheet, row, col, text->c_str(), nullptr);
}

void writeNumber(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const OptionalNumber& v) {
    if (v) worksheet_write_number(sheet, row, col, *v, nullptr);
}

Outcome fillWorkbook(const std::string& path, const ModulePages& next, lxw_row_t sheetRows) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;  // rows in order, memory flat however many
    lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
    if (!book) return Outcome::failure("the workbook could not be started");
    int sheets = 1;
    lxw_worksheet* sheet = addSheet(book, sheets);
    // Row 0 holds the captions, so modules start at row 1.
    lxw_row_t row = 1;
    for (;;) {
        const auto page = next();
        // The workbook is closed before the failed page's outcome is returned.
        if (!page) {
            workbook_close(book);
            return page.outcome();
        }
        if (page.value().empty()) break;
        for (const ModuleListing& m : page.value()) {
            // sheetRows counts the header, so each sheet holds sheetRows − 1 modules. With
            // sheetRows 3, modules one and two fill rows 1 and 2, and the third starts "Modules 2"
            // at row 1.
            if (row == sheetRows) {
                sheet = addSheet(book, ++sheets);
                row = 1;
            }
            writeText(sheet, row, 0, m.startedUtc);
            writeText(sheet, row, 1, m.runId);
            writeText(sheet, row, 2, m.host);
            writeText(sheet, row, 3, m.coolerType);
            writeText(sheet, row, 4, m.batch);
            // The channel is always written; the text and figure helpers leave a cell blank when
            // there is no value.
            worksheet_write_number(sheet, row, 5, m.channel, nullptr);
            writeText(sheet, row, 6, m.serial);
            writeNumber(sheet, row, 7, m.resistance);
            writeNumber(sheet, row, 8, m.figureOfMerit);
            writeNumber(sheet, row, 9, m.deltaTMax);
            writeNumber(sheet, row, 10, m.timeConstant);
            writeText(sheet, row, 11, verdictOf(m.passed));
            ++row;
        }
    }
    // The file is only written out at close, so a write error shows up here, reported through
    // lxw_strerror.
    const lxw_error error = workbook_close(book);
    if (error == LXW_NO_ERROR) return Outcome::success();
    return Outcome::failure(std::string("the workbook could not be completed (") + lxw_strerror(error) + ")");
}

}  // namespace

const std::vector<std::string>& exportColumns() {
    static const std::vector<std::string> columns = {"started", "run", "bench", "type",  "batch", "channel",
                                                     "serial",  "R",   "Z",     "dTmax", "Tau",   "verdict"};
    return columns;
}

Outcome writeModulesCsv(const std::string& path, const ModulePages& next) {
    // The header line goes first. A failed write reports errno's message.
    const Outcome written = writeFileAtomicallyWith(path, [&](int fd, const std::string&) -> Outcome {
        if (!writeAll(fd, joinedColumns())) return Outcome::failure(std::strerror(errno));
        for (;;) {
            const auto page = next();
            if (!page) return Outcome::failure(page.error());
            if (page.value().empty()) return Outcome::success();
            std::string text;
            // Each page is built into one string and written with a single call.
            for (const ModuleListing& m : page.value()) text += csvLine(m);
            if (!writeAll(fd, text)) return Outcome::failure(std::strerror(errno));
        }
    });
    // The error is prefixed with the quoted path, so the message names the file.
    if (!written) return Outcome::failure("\"" + path + "\" cannot be written: " + written.error());
    return Outcome::success();
}

Outcome writeModulesWorkbook(const std::string& path, const ModulePages& next, std::uint32_t sheetRows) {
    // The library opens its output by name: it fills the temporary file.
    const Outcome written = writeFileAtomicallyWith(path, [&](int, const std::string& temporaryPath) {
        // A floor of 2 means every sheet holds at least one module under its header.
        return fillWorkbook(temporaryPath, next, std::max<lxw_row_t>(sheetRows, 2));
    });
    if (!written) return Outcome::failure("\"" + path + "\" cannot be written: " + written.error());
    return Outcome::success();
}

}  // namespace zm::app
