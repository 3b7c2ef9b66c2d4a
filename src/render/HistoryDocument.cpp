/*
 * Paints the printed history on a paged device. printHistory measures the print font on the device
 * and initialises the shared PrintState: left edge, y, cell base sizes and counters. It then draws
 * the comment lines, a header row, the history rows and optionally the statistics.
 * HistoryRowPainter draws one item at state.y and moves y below it, so page breaks are decided
 * only by comparing y with the page end. Column widths come from each title's length, counted in
 * widths of "N"; statisticsTexts turns the statistics grid into the QString table drawStatistics
 * paints.
 */
#include "render/HistoryDocument.h"

#include <QFontMetrics>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

#include "render/MarkupPainter.h"
#include "history/HistoryStatistics.h"
#include "render/PdfFile.h"

namespace zm::render {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kLeftMm = 25;
constexpr double kTopMm = 10;
// A row that ends closer than this to the page end starts a new page, which
// begins this far from its top.
constexpr double kPageEndMm = 5;
// A row is 1.5 times the font's text height.
constexpr double kRowHeightFactor = 1.5;
// The row-number column is five "N" widths wide.
constexpr int kNumberCellBases = 5;
// A printed column is (title length + 1) / this many "N" wide.
constexpr double kTitleLengthPerBase = 1.45;
constexpr int kPrintFontPoints = 8;
// The space between a title and its cell's outline: a share of the width
// of "N" left and right, of the text height above and below.
constexpr double kTitleMarginPerWidthBase = 0.25;
constexpr double kTitleMarginPerHeightBase = 0.15;
// The row titles' column, then one column per kStatisticsColumnTitles.
constexpr int kStatisticsColumns = 1 + static_cast<int>(kStatisticsColumnTitles.size());
constexpr int kStatisticsCellBases = 4;  // "W" widths per statistics column
constexpr int kStatisticsLines = 4;
const QColor kTitleFill(244, 244, 240);

int columnBases(int column) {
    const auto length = static_cast<double>(historyColumnTitles().at(column).size());
    // A 20-character title gives (20 + 1) / 1.45 = 14.48, truncated to 14 widths of "N".
    return static_cast<int>((length + 1) / kTitleLengthPerBase);
}

// The painter's pen stays the black hairline the rows are drawn with.
void outline(QPainter& painter, const QRect& rect, const QBrush& fill) {
    // Only the brush changes, so the outline keeps the pen the caller set.
    painter.setBrush(fill);
    painter.drawRect(rect);
}

}  // namespace

std::int64_t commentBytes(const QStringList& lines) {
    std::int64_t bytes = 0;
    // One byte per line is added for its line break: "ab", "" and "c" count 3 + 1 + 2 = 6.
    for (const QString& line : lines) bytes += line.toUtf8().size() + 1;
    return bytes;
}

// 25 mm at 600 dpi is 590.55, truncated to 590 pixels.
int millimetresToPixels(double mm, double resolution) { return static_cast<int>(mm / kMmPerInch * resolution); }

void mapWindowsFonts() {
    // A function-local static is initialised once, so the substitutions are registered on the
    // first call only.
    static const bool mapped = [] {
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Ms Sans Serif"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
        QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
        return true;
    }();
    (void)mapped;
}

QFont printFont() {
    mapWindowsFonts();
    QFont font;
    font.setFamilies({QStringLiteral("Ms Sans Serif"), QStringLiteral("Liberation Sans")});
    font.setPointSize(kPrintFontPoints);
    return font;
}

HistoryRowPainter::HistoryRowPainter(QPainter& painter, const HistoryTable& table, PrintState& state)
    : painter_(painter), table_(table), state_(state) {
    // The widths are fixed at construction from cellWidthBase, so the state must already hold the
    // device's metrics. printHistory sets them before it builds the painter.
    for (std::size_t i = 0; i < kPrintedColumns.size(); ++i)
        widths_[i] = columnBases(kPrintedColumns[i]) * state_.cellWidthBase;
}

int HistoryRowPainter::rowBottom() const {
    return static_cast<int>(state_.y + kRowHeightFactor * state_.cellHeightBase);
}

std::vector<TitleCell> HistoryRowPainter::titleCells() const {
    const int height = rowBottom() - state_.y;
    // Clear of the outline: a pixel or two on the screen, a fraction of a
    // millimetre on paper.
    const int marginX = std::max(1, static_cast<int>(state_.cellWidthBase * kTitleMarginPerWidthBase));
    // At least one pixel either way, even when the base sizes are tiny.
    const int marginY = std::max(1, static_cast<int>(state_.cellHeightBase * kTitleMarginPerHeightBase));
    std::vector<TitleCell> cells;
    // Title cells start right of the number column.
    int x = state_.left + kNumberCellBases * state_.cellWidthBase;
    for (std::size_t i = 0; i < kPrintedColumns.size(); ++i) {
        TitleCell title;
        title.column = kPrintedColumns[i];
        title.cell = QRect(x, state_.y, widths_[i], height);
        title.textArea = title.cell.adjusted(marginX, marginY, -marginX, -marginY);
        // Row 0 makes effectiveText swap a plain title for the column's markup caption.
        const QString text =
            MarkupPainter::effectiveText(QString::fromStdString(historyColumnTitles().at(title.column)), 0, title.column);
        title.runs = MarkupPainter::fittedLayout(text, title.textArea, painter_.font(), painter_.device());
        cells.push_back(std::move(title));
        x += widths_[i];
    }
    return cells;
}

void HistoryRowPainter::drawHeaderRow() {
    const int bottom = rowBottom();
    const int height = bottom - state_.y;
    const int numberWidth = kNumberCellBases * state_.cellWidthBase;
    outline(painter_, QRect(state_.left, state_.y, numberWidth, height), Qt::NoBrush);
    for (const TitleCell& title : titleCells()) {
        outline(painter_, title.cell, kTitleFill);
        MarkupPainter::drawRuns(painter_, title.runs);
    }
    // Moves y down one row height for the next item.
    state_.y = bottom;
}

void HistoryRowPainter::printRow(int row) {
    const HistoryRow& cells = table_.row(row);
    // A header row (a block title) gets no number and no white cells. The counter counts only data
    // rows, so skipped rows leave no gaps in the numbering.
    const bool dataRow = !cells.isHeader();
    const int bottom = rowBottom();
    const int height = bottom - state_.y;
    int x = state_.left;
    const int numberWidth = kNumberCellBases * state_.cellWidthBase;
    const QRect numberCell(x, state_.y, numberWidth, height);
    outline(painter_, numberCell, Qt::NoBrush);
    if (dataRow) {
        ++state_.printedCount;
        MarkupPainter::drawCellText(painter_, numberCell, QString::number(state_.printedCount), row, 0);
    }
    x += numberWidth;
    for (std::size_t i = 0; i < kPrintedColumns.size(); ++i) {
        const int column = kPrintedColumns[i];
        const QRect cell(x, state_.y, widths_[i], height);
        if (dataRow) outline(painter_, cell, Qt::white);
        MarkupPainter::drawCellText(painter_, cell, QString::fromStdString(cells.cells.at(column)), row, column);
        x += widths_[i];
    }
    // A closing right border after the last column, which a header row would otherwise lack.
    painter_.drawLine(x, state_.y, x, bottom);
    state_.y = bottom;
}

void HistoryRowPainter::drawStatistics(const StatisticsTexts& statistics) {
    const QFontMetrics fm(painter_.font(), painter_.device());
    const int h = fm.height();
    const int w = fm.horizontalAdvance(QLatin1Char('W'));
    const int cellWidth = kStatisticsCellBases * w;
    const int x0 = state_.left;
    const int y0 = state_.y;
    painter_.save();
    painter_.setPen(QPen(Qt::black, 0));
    painter_.setBrush(Qt::NoBrush);
    // "Statistic" sits one line below y; the table starts two lines below it.
    painter_.drawText(QPoint(x0, y0 + h + fm.ascent()), QStringLiteral("Statistic"));
    const int y1 = y0 + 2 * h;
    for (int line = 0; line <= kStatisticsLines; ++line)
        for (int c = 0; c < kStatisticsColumns; ++c) painter_.drawRect(x0 + c * cellWidth, y1, cellWidth, line * h);
    auto centred = [&](int column, int top, const QString& text) {
        // Centred by half the spare width; text wider than the cell starts left of it.
        const int x = x0 + column * cellWidth + static_cast<int>((cellWidth - fm.horizontalAdvance(text)) * 0.5);
        painter_.drawText(QPoint(x, top + fm.ascent()), text);
    };
    // The first column holds the row titles and has no title of its own.
    for (std::size_t t = 0; t < kStatisticsColumnTitles.size(); ++t)
        centred(static_cast<int>(t) + 1, y1, QString::fromLatin1(kStatisticsColumnTitles[t]));
    for (int r = 0; r < static_cast<int>(statistics.size()); ++r)
        for (int c = 0; c < kStatisticsColumns; ++c) centred(c, y1 + (r + 1) * h, statistics[r][c]);
    painter_.restore();
}

void HistoryRowPainter::drawCommentLines(const QStringList& lines, const std::function<bool(int)>& makeRoom) {
    const QFontMetrics fm(painter_.font(), painter_.device());
    bool drawn = false;
    for (const QString& line : lines) {
        if (line.isEmpty()) continue;
        // Empty lines take no space. Before each other line, makeRoom may start a new page and
        // move y.
        if (makeRoom) makeRoom(fm.height());
        painter_.save();
        painter_.setPen(Qt::black);
        painter_.drawText(QPoint(state_.left, state_.y + fm.ascent()), line);
        painter_.restore();
        state_.y += fm.height();
        drawn = true;
    }
    // The half-line gap is added only when some line was drawn.
    if (drawn) state_.y += fm.height() / 2;
}

int HistoryRowPainter::headerHeight() const { return rowBottom() - state_.y; }

Result<StatisticsTexts> statisticsTexts(const HistoryTable& table, const NumberFormat& nf) {
    const Result<StatisticsCells> grid = historyStatisticsGrid(table, nf);
    if (!grid) return Result<StatisticsTexts>::failure(grid.error());
    const StatisticsCells& cells = grid.value();
    StatisticsTexts texts;
    for (int r = 0; r < kStatQuantities; ++r) {
        texts[r][0] = QString::fromLatin1(kStatisticsRowTitles[r]);
        // Column 0 holds the row title, so each statistics cell moves one column right.
        for (std::size_t c = 0; c < cells[r].size(); ++c) texts[r][c + 1] = QString::fromStdString(cells[r][c]);
    }
    return texts;
}

bool printHistory(QPagedPaintDevice& device, const HistoryTable& table, const HistoryPrintout& printout,
                  PrintState& state) {
    QPainter painter;
    // Returns false before the state is touched when the device cannot be painted on.
    if (!painter.begin(&device)) return false;
    const QFont font = printFont();
    painter.setFont(font);
    const QFontMetrics fm(font, &device);
    state.resolutionX = device.logicalDpiX();
    state.resolutionY = device.logicalDpiY();
    state.left = millimetresToPixels(kLeftMm, state.resolutionX);
    state.y = millimetresToPixels(kTopMm, state.resolutionY);
    // Base sizes are measured with the device's metrics, so all sizes are in that device's pixels.
    state.cellHeightBase = fm.height();
    state.cellWidthBase = fm.horizontalAdvance(QLatin1Char('N'));
    state.page = 1;
    state.firstRow = 1;
    state.printedCount = 0;
    const int pageEnd = device.height() - millimetresToPixels(kPageEndMm, state.resolutionY);

    painter.setBrush(Qt::white);
    painter.setPen(QPen(Qt::black, 0));
    HistoryRowPainter rows(painter, table, state);
    const int continuationTop = millimetresToPixels(kPageEndMm, state.resolutionY);
    // A comment line or the header row that would end below the page end
    // goes on a new page: a long comment continues there, never cut off.
    const auto makeRoom = [&](int height) {
        // No break when the item fits. There is also none when y is already at the continuation
        // top, so an item taller than a page is drawn rather than starting page after page.
        if (state.y + height <= pageEnd || state.y <= continuationTop) return false;
        device.newPage();
        state.y = continuationTop;
        return true;
    };
    rows.drawCommentLines(printout.comment, makeRoom);
    // The header row moves to a new page when it would not fit below the comment.
    makeRoom(rows.headerHeight());
    rows.drawHeaderRow();
    // A full page is followed by a new one (header repeated) only when
    // something is left to print on it: the last row never leaves a page
    // that holds nothing but the header.
    bool pageFull = false;
    const auto continueOnNewPageIfFull = [&] {
        if (!pageFull) return;
        device.newPage();
        state.y = continuationTop;
        rows.drawHeaderRow();
        pageFull = false;
    };
    // Row 0 is not printed. Rows marked 1 are skipped without counting, and rows with an empty
    // title column are not drawn.
    for (int r = 1; r < table.rowCount(); ++r) {
        const HistoryRow& row = table.row(r);
        if (row.mark == 1) continue;
        if (!row.cells[kTitleColumn].empty()) {
            continueOnNewPageIfFull();
            rows.printRow(r);
        }
        // A page counts as full once y has passed the page end after a row. The new page is
        // started only before the next printed row or the statistics.
        pageFull = pageFull || pageEnd < state.y;
    }
    if (printout.statistics) {
        continueOnNewPageIfFull();
        rows.drawStatistics(*printout.statistics);
    }
    // end() reports whether painting completed.
    return painter.end();
}

Outcome printHistoryToPdf(const QString& path, const HistoryTable& table, const HistoryPrintout& printout) {
    // writePdfFile supplies the writer; a failed print becomes a failure Outcome.
    return writePdfFile(path.toStdString(), QStringLiteral("History"), [&](QPdfWriter& writer) {
        PrintState state;
        if (!printHistory(writer, table, printout, state)) return Outcome::failure("the history could not be printed");
        return Outcome::success();
    });
}

}  // namespace zm::render
