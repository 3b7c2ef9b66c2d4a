#include "history/HistoryCsv.h"

#include "common/AtomicFile.h"
#include "history/CellNumbers.h"

namespace zm {
namespace {

constexpr char kSeparator = ';';
constexpr const char* kLineEnd = "\r\n";
// A dTmax- cell reading this value (or no number at all) marks a header row.
constexpr double kHeaderMarker = -99.0;
constexpr int kDTmaxMinusColumn = 2;
constexpr int kFirstNumberColumn = 1, kLastNumberColumn = 10;
constexpr int kCheckColumn = 11, kCoefficientColumn = 12;

std::string csvText(const std::string& text) {
    if (text.find_first_of(";\r\n\"") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

bool isHeaderForExport(const HistoryRow& row, const NumberFormat& nf) {
    const auto dTmaxMinus = parseCellNumber(row.cells[kDTmaxMinusColumn], nf);
    return !dTmaxMinus || *dTmaxMinus == kHeaderMarker;
}

class RecordWriter {
public:
    RecordWriter(const NumberFormat& nf, std::string& out) : nf_(nf), out_(out) {}

    void titleRecord(const std::string& title) {
        out_ += csvText(title);
        out_.append(13, kSeparator);
        out_ += kLineEnd;
    }

    // False (with the reason in `error`) when a numeric cell does not convert.
    bool dataRecord(const HistoryRow& row, int rowIndex, int channel, std::string& error) {
        std::string line;
        line += kSeparator;  // TITLE stays empty
        line += std::to_string(channel);
        for (int column = kFirstNumberColumn; column <= kLastNumberColumn; ++column)
            if (!appendNumber(line, row, rowIndex, column, error)) return false;
        line += kSeparator;
        line += csvText(row.cells[kCheckColumn]);
        if (!appendNumber(line, row, rowIndex, kCoefficientColumn, error)) return false;
        out_ += line;
        out_ += kLineEnd;
        return true;
    }

private:
    bool appendNumber(std::string& line, const HistoryRow& row, int rowIndex, int column, std::string& error) {
        const std::string& cell = row.cells[column];
        const auto value = parseCellNumber(cell, nf_);
        if (!value) {
            error = "Row " + std::to_string(rowIndex) + ", column " + std::to_string(column) + ": '" + cell +
                    "' is not a valid number";
            return false;
        }
        line += kSeparator;
        line += generalInvariant(*value);
        return true;
    }

    const NumberFormat& nf_;
    std::string& out_;
};

}  // namespace

CsvExport exportHistoryCsv(const HistoryTable& table, const NumberFormat& nf) {
    CsvExport result;
    std::string& out = result.text;
    out.reserve(static_cast<std::size_t>(table.rowCount()) * 96);
    out += kCsvNamesLine;
    out += kLineEnd;
    RecordWriter writer(nf, out);
    int headers = 0;
    for (int r = 1; r < table.rowCount(); ++r) {
        const HistoryRow& row = table.row(r);
        if (isHeaderForExport(row, nf)) {
            ++headers;
            // Only a title in the very first row is exported.
            if (r == 1) writer.titleRecord(row.cells[kTitleColumn]);
            continue;
        }
        if (!writer.dataRecord(row, r, r - headers, result.error)) {
            result.text.clear();
            return result;
        }
    }
    result.ok = true;
    return result;
}

CsvWriteResult writeHistoryCsv(const HistoryTable& table, const NumberFormat& nf, const std::string& path) {
    const CsvExport csv = exportHistoryCsv(table, nf);
    if (!csv.ok) return {false, csv.error};
    const WriteOutcome outcome = writeFileAtomically(path, csv.text);
    if (!outcome) return {false, "Cannot write the CSV file " + path + ": " + outcome.error};
    return {true, {}};
}

}  // namespace zm
