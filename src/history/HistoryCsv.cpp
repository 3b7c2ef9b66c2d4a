/*
 * Builds the CSV text of the history table and writes it to a file. exportHistoryCsv walks the
 * table from row 1 on. It gives a header in row 1 a title record, skips every other header row and
 * every blank row, and hands each remaining row to RecordWriter. RecordWriter converts the number
 * cells from the table's format to the "." form and appends the record only when every cell
 * converts. Any row that fails makes the whole export fail, with at most ten rows named, so
 * writeHistoryCsv touches the file only after the complete text has been built.
 */
#include "history/HistoryCsv.h"

#include "common/AtomicFile.h"
#include "history/CellNumbers.h"

namespace zm {
namespace {

constexpr char kSeparator = ';';
constexpr const char* kLineEnd = "\r\n";
constexpr int kFirstNumberColumn = 1, kLastNumberColumn = 10;
constexpr int kCheckColumn = 11, kCoefficientColumn = 12;

std::string csvText(const std::string& text) {
    // A field is quoted only when it holds the separator, a CR, a LF or a quote; each quote inside
    // is doubled, so a"b becomes "a""b".
    if (text.find_first_of(";\r\n\"") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// Damaged rows named in the error; the rest are counted.
constexpr int kDamagedRowsNamed = 10;

class RecordWriter {
public:
    RecordWriter(const NumberFormat& nf, std::string& out) : nf_(nf), out_(out) {}

    void titleRecord(const std::string& title) {
        out_ += csvText(title);
        // Thirteen separators after the title give 14 fields, the same count as the 14 names of
        // kCsvNamesLine, so the title record leaves every column but TITLE empty.
        out_.append(13, kSeparator);
        out_ += kLineEnd;
    }

    // Fails, naming every such cell of the row, when a numeric cell holds
    // text that is not a number; nothing is written then. An empty cell (a
    // figure that could not be formed) is an empty field.
    Outcome dataRecord(const HistoryRow& row, int rowIndex, int channel) {
        // The record is built apart from out_ so that a row with an unreadable cell leaves the
        // output untouched.
        std::string line;
        line += kSeparator;  // TITLE stays empty
        line += std::to_string(channel);
        std::string unreadable;
        // Collects the message of every failing cell instead of stopping at the first one, joined
        // with "; ", so one error names all bad cells of the row.
        const auto number = [&](int column) {
            if (const Outcome cell = appendNumber(line, row, rowIndex, column); !cell)
                unreadable += (unreadable.empty() ? "" : "; ") + cell.error();
        };
        // Columns 1 to 10 fill the ten fields R through TAU; each call adds its own leading
        // separator, so even an empty cell keeps the field count at 14.
        for (int column = kFirstNumberColumn; column <= kLastNumberColumn; ++column) number(column);
        line += kSeparator;
        // The check column is free text: it is copied with quoting and never parsed.
        line += csvText(row.cells[kCheckColumn]);
        number(kCoefficientColumn);
        if (!unreadable.empty()) return Outcome::failure(std::move(unreadable));
        out_ += line;
        out_ += kLineEnd;
        return Outcome::success();
    }

private:
    Outcome appendNumber(std::string& line, const HistoryRow& row, int rowIndex, int column) {
        const std::string& cell = row.cells[column];
        line += kSeparator;
        // An empty cell stays an empty field, and its separator has already been written.
        if (cell.empty()) return Outcome::success();
        // The cell is read in the table's format nf_ and written back out by generalInvariant.
        const auto value = parseCellNumber(cell, nf_);
        if (!value)
            return Outcome::failure("Row " + std::to_string(rowIndex) + ", column " + std::to_string(column) + ": '" +
                                    cell + "'");
        line += generalInvariant(*value);
        return Outcome::success();
    }

    // Both members are references, so a writer must not outlive the format and the string it was
    // built with.
    const NumberFormat& nf_;
    std::string& out_;
};

}  // namespace

Result<std::string> exportHistoryCsv(const HistoryTable& table, const NumberFormat& nf) {
    std::string out;
    // Reserving 96 bytes per row only sizes the buffer; longer rows still append normally.
    out.reserve(static_cast<std::size_t>(table.rowCount()) * 96);
    out += kCsvNamesLine;
    out += kLineEnd;
    RecordWriter writer(nf, out);
    // Only data rows take a channel number: with a header in row 1, data in row 2, a blank row 3
    // and data in row 4, the records get channels 1 and 2.
    int channel = 0;
    int damagedRows = 0;
    std::string damaged;
    for (int r = 1; r < table.rowCount(); ++r) {
        const HistoryRow& row = table.row(r);
        if (row.isHeader()) {
            // Only a title in the very first row is exported.
            if (r == 1) writer.titleRecord(row.cells[kTitleColumn]);
            continue;
        }
        if (row.isBlank()) continue;  // no module in it
        ++channel;
        if (const Outcome record = writer.dataRecord(row, r, channel); !record) {
            // Every damaged row is counted, but only the first ten messages are kept: with 13
            // damaged rows the error names ten and ends "; and 3 more".
            if (++damagedRows <= kDamagedRowsNamed) damaged += (damaged.empty() ? "" : "; ") + record.error();
        }
    }
    if (damagedRows > 0) {
        std::string error = "Not a number in " + std::to_string(damagedRows) +
                            (damagedRows == 1 ? " row" : " rows") + " of the history, nothing exported: " + damaged;
        if (damagedRows > kDamagedRowsNamed)
            error += "; and " + std::to_string(damagedRows - kDamagedRowsNamed) + " more";
        return Result<std::string>::failure(std::move(error));
    }
    return out;
}

Outcome writeHistoryCsv(const HistoryTable& table, const NumberFormat& nf, const std::string& path) {
    const Result<std::string> csv = exportHistoryCsv(table, nf);
    // An export failure is passed on unchanged, and no file is opened.
    if (!csv) return csv.outcome();
    const Outcome outcome = writeFileAtomically(path, csv.value());
    if (!outcome) return Outcome::failure("Cannot write the CSV file " + path + ": " + outcome.error());
    return Outcome::success();
}

}  // namespace zm
