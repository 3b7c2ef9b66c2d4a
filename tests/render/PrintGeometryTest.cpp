// Where the printed history's header titles and comment lines land, on the
// devices they are drawn on: the PDF and printer at 600 dpi and the
// preview's sheet at the screen's 96 dpi.
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "render/HistoryDocument.h"
#include "history/HistoryTable.h"

using namespace zm;
using namespace zm::render;

namespace {

constexpr double kMetresPerInch = 0.0254;

// A strip of paper at `dpi`, wide enough for the header row, with the
// print state measured on it as the printout measures it on the printer.
struct Sheet {
    explicit Sheet(int dpi, int heightMm = 30)
        : image(millimetresToPixels(200, dpi), millimetresToPixels(heightMm, dpi), QImage::Format_RGB32) {
        image.setDotsPerMeterX(static_cast<int>(dpi / kMetresPerInch));
        image.setDotsPerMeterY(static_cast<int>(dpi / kMetresPerInch));
        image.fill(Qt::white);
        const QFontMetrics fm(printFont(), &image);
        state.resolutionX = state.resolutionY = dpi;
        state.left = millimetresToPixels(10, dpi);
        state.y = millimetresToPixels(5, dpi);
        state.cellWidthBase = fm.horizontalAdvance(QLatin1Char('N'));
        state.cellHeightBase = fm.height();
    }
    QImage image;
    PrintState state;
};

struct PrintedTitle {
    int column;
    int widthInN;  // the column's width in widths of "N"
    const char* text;
};

// The widths follow from the stored titles' lengths; the titles are the
// formatted ones (Symbol letters as Greek).
const PrintedTitle kTitles[] = {
    {1, 6, "R [Ohm]"},       {4, 8, "\u0394Tmax [K]"}, {7, 10, "Z [x1000, K-1]"},
    {10, 9, "\u03C4const [sec]"}, {11, 6, "Check"},         {12, 8, "Coef"},
};

class PrintGeometryTest : public ::testing::TestWithParam<int> {};

TEST_P(PrintGeometryTest, EveryTitleFitsItsCellWithAMarginAndTheWidthsStay) {
    Sheet sheet(GetParam());
    QPainter painter(&sheet.image);
    painter.setFont(printFont());
    const HistoryTable table;
    HistoryRowPainter rows(painter, table, sheet.state);
    const std::vector<TitleCell> cells = rows.titleCells();
    ASSERT_EQ(cells.size(), std::size(kTitles));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const TitleCell& c = cells[i];
        SCOPED_TRACE(kTitles[i].text);
        EXPECT_EQ(c.column, kTitles[i].column);
        EXPECT_EQ(c.cell.width(), kTitles[i].widthInN * sheet.state.cellWidthBase);
        if (i > 0) {
            EXPECT_EQ(c.cell.left(), cells[i - 1].cell.right() + 1);
        }
        // Clear of the outline on every side.
        EXPECT_GT(c.textArea.left(), c.cell.left());
        EXPECT_LT(c.textArea.right(), c.cell.right());
        EXPECT_GT(c.textArea.top(), c.cell.top());
        EXPECT_LT(c.textArea.bottom(), c.cell.bottom());
        const QRect covered = MarkupPainter::extent(c.runs, &sheet.image);
        EXPECT_TRUE(c.textArea.contains(covered))
            << "text " << covered.left() << ".." << covered.right() << " x " << covered.top() << ".."
            << covered.bottom() << " in " << c.textArea.left() << ".." << c.textArea.right() << " x "
            << c.textArea.top() << ".." << c.textArea.bottom();
        // The whole title, closing bracket included.
        QString joined;
        for (const PlacedRun& run : c.runs) joined += run.text;
        EXPECT_EQ(joined.toStdString(), kTitles[i].text);
    }
}

// Rows of the image between `top` and `bottom` (exclusive) that hold no
// dark pixel, counted upward from `bottom`.
int blankRowsAbove(const QImage& image, int bottom, int top) {
    int blank = 0;
    for (int y = bottom - 1; y >= top; --y) {
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160) return blank;
        ++blank;
    }
    return blank;
}

TEST_P(PrintGeometryTest, TheLastCommentLineStandsClearOfTheTable) {
    Sheet sheet(GetParam());
    const int top = sheet.state.y;
    const HistoryTable table;
    int headerTop = 0;
    {
        QPainter painter(&sheet.image);
        painter.setFont(printFont());
        painter.setPen(QPen(Qt::black, 0));
        HistoryRowPainter rows(painter, table, sheet.state);
        // Descenders reach lowest.
        rows.drawCommentLines({QStringLiteral("Batch 17, typography"), QString(), QStringLiteral("Signed: gjpqy")});
        headerTop = sheet.state.y;
        rows.drawHeaderRow();
    }
    EXPECT_GE(blankRowsAbove(sheet.image, headerTop, top), std::max(2, sheet.state.cellHeightBase / 4));
}

INSTANTIATE_TEST_SUITE_P(Resolutions, PrintGeometryTest, ::testing::Values(600, 96),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

}  // namespace
