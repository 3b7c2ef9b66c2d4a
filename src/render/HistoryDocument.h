#pragma once
// The printed history: the comment lines, a header row with the formatted
// column titles, one numbered row per module (rows marked in the history
// window left out, the numbers without gaps), the block titles, and the
// statistics table at the end. Drawn through QPainter on any paged device
// (a printer, a PDF writer) as vectors and text; the print preview draws
// its pages with the same row painter.
#include <QFont>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "render/MarkupPainter.h"
#include "common/NumberFormat.h"
#include "common/Result.h"
#include "history/HistoryTable.h"

class QPainter;
class QPagedPaintDevice;

namespace zm::render {

// Where the next row goes and how big a cell is, in the device's pixels.
struct PrintState {
    int left = 0;
    int y = 0;
    double resolutionX = 96;  // pixels per inch
    double resolutionY = 96;
    int cellHeightBase = 0;  // text height of "W"
    int cellWidthBase = 0;   // text width of "N"
    int page = 1;
    int firstRow = 1;      // history row where the next preview page starts
    int printedCount = 0;  // data rows numbered so far
};

// Integer part of (mm / 25.4 x resolution).
int millimetresToPixels(double mm, double resolution);

// The history columns printed, in order: R, dTmax, Z, Tconst, check and
// coefficient.
inline constexpr std::array<int, 6> kPrintedColumns = {1, 4, 7, 10, 11, 12};

// The statistics grid's rows R, Z and Tconst, columns 0 (the row title) to 7.
using StatisticsTexts = std::array<std::array<QString, 8>, 3>;

// "Ms Sans Serif" 8 pt, drawn with its metric-compatible Liberation face;
// the Windows faces of the title markup are mapped the same way.
QFont printFont();
void mapWindowsFonts();

// A cell of the header row: the column's title, fitted into the cell less
// a margin on every side (in smaller type where it would not fit).
struct TitleCell {
    int column = 0;
    QRect cell;
    QRect textArea;
    QList<PlacedRun> runs;
};

// Draws header rows and history rows at the state's position: shared by the
// printed document and the preview.
class HistoryRowPainter {
public:
    HistoryRowPainter(QPainter& painter, const HistoryTable& table, PrintState& state);

    // The printed columns' cells of a header row drawn at the state's
    // position, with their titles laid out.
    std::vector<TitleCell> titleCells() const;
    // The number cell outline and the printed columns' titles on a grey fill.
    void drawHeaderRow();
    // One row: data rows get the next printed number and outlined white
    // cells; a header row shows its block title running across.
    void printRow(int row);
    // "Statistic" and the 8 x 4 table below it; y does not move.
    void drawStatistics(const StatisticsTexts& statistics);
    // The non-empty lines, one below the other, and half a line of space
    // below the last, so that the table does not touch it; before each line,
    // makeRoom(line height) may start a new page and move y.
    void drawCommentLines(const QStringList& lines, const std::function<bool(int)>& makeRoom = {});
    // The height drawHeaderRow takes at the current font.
    int headerHeight() const;

private:
    int rowBottom() const;

    QPainter& painter_;
    const HistoryTable& table_;
    PrintState& state_;
    std::array<int, kPrintedColumns.size()> widths_{};
};

// A comment longer than this (in UTF-8 bytes) is no comment for a printed
// history: printing refuses it rather than spend minutes and gigabytes on
// hundreds of pages of it.
inline constexpr std::int64_t kLongestComment = 64 * 1024;

// The comment's size in UTF-8 bytes.
std::int64_t commentBytes(const QStringList& lines);

struct HistoryPrintout {
    QStringList comment;
    std::optional<StatisticsTexts> statistics;  // printed when present
};

// The statistics of the table as the statistics grid shows them; fails
// naming the cell that does not convert.
Result<StatisticsTexts> statisticsTexts(const HistoryTable& table, const NumberFormat& nf);

// Prints the whole document on `device`, starting a new page whenever the
// page is full: the comment continues on the next page when it is longer
// than the first, and the header row never runs past the page end. `state` is re-initialised for the device. False when the
// device cannot be painted on.
bool printHistory(QPagedPaintDevice& device, const HistoryTable& table, const HistoryPrintout& printout,
                  PrintState& state);

// Prints into a PDF file at kPdfResolution on A4 without margins, written
// by writePdfFile (render/PdfFile.h): complete or not at all.
Outcome printHistoryToPdf(const QString& path, const HistoryTable& table, const HistoryPrintout& printout);

}  // namespace zm::render
