// The markup of the column titles: parsing, layout and the drawing of plain
// cell texts.
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "render/HeaderCaptions.h"
#include "render/MarkupPainter.h"
#include "render/MarkupText.h"

using namespace zm::render;

namespace {

// Builders for expected ops: only a Size op carries a number, in the third field with empty text;
// every other op carries text alone.
MarkupOp font(const char* name) { return {MarkupOp::Font, QString::fromUtf8(name)}; }
MarkupOp size(int s) { return {MarkupOp::Size, {}, s}; }
MarkupOp plain(const char* t) { return {MarkupOp::Plain, QString::fromUtf8(t)}; }
MarkupOp upper(const char* t) { return {MarkupOp::Upper, QString::fromUtf8(t)}; }
MarkupOp super(const char* t) { return {MarkupOp::Super, QString::fromUtf8(t)}; }

// Pairs a markup source with the exact op list parseMarkup must return for it.
struct ParseCase {
    const char* text;
    QList<MarkupOp> expected;
};

}  // namespace

// Each expected list is compared whole, so the order and the count of ops both matter. A Symbol
// font's letter stays Latin at this stage ("D", not Δ); the Greek form appears only after layout,
// as the layout tests show. "/s0_" adds no op, just like "/sbig_" and the unknown "/x12_". "@" and
// "@/" each give an empty list.
TEST(MarkupParse, CommandsAndRuns) {
    const ParseCase cases[] = {
        {kMarkupCaptions[2],
         {font("symbol"), size(8), plain("D"), font("Times New Roman"), size(12), plain("T"), font("Courier New"),
          size(7), upper("-"), font("Times New Roman"), size(9), plain("max"), size(10), plain(" [K]")}},
        // "//" counts as a single "/".
        {kMarkupCaptions[3],
         {font("symbol"), size(8), plain("D"), font("Times New Roman"), size(12), plain("T"), font("Courier New"),
          size(7), upper("+"), font("Times New Roman"), size(9), plain("max"), size(10), plain(" [K]")}},
        {"@/fTimes New Roman_/s12_Z/s7_ [x1000, K/fCourier New_/s7_/v-1_/fTimes New Roman_/s7_]/s10_",
         {font("Times New Roman"), size(12), plain("Z"), size(7), plain(" [x1000, K"), font("Courier New"), size(7),
          super("-1"), font("Times New Roman"), size(7), plain("]"), size(10)}},
        // Unknown letters and sizes that are not numbers are consumed.
        {"@/x12_a/sbig_b/s0_c", {plain("a"), plain("b"), plain("c")}},
        // An argument without its "_" runs to the end.
        {"@x/fArial", {plain("x"), font("Arial")}},
        {"@", {}},
        {"@/", {}},
    };
    // Streaming the source text into the failure message makes a failing case name its own input.
    for (const auto& c : cases) EXPECT_EQ(parseMarkup(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// Mapping works letter by letter: spaces, digits and "-" pass through unchanged, as "W m 1-"
// shows. The font-name test ignores case but needs the whole name, so "Symbola" does not count.
TEST(MarkupParse, SymbolLettersBecomeGreek) {
    EXPECT_EQ(symbolToUnicode(QStringLiteral("D")), QStringLiteral("Δ"));
    EXPECT_EQ(symbolToUnicode(QStringLiteral("t")), QStringLiteral("τ"));
    EXPECT_EQ(symbolToUnicode(QStringLiteral("W m 1-")), QStringLiteral("Ω μ 1-"));
    EXPECT_TRUE(isSymbolFontName(QStringLiteral("symbol")));
    EXPECT_TRUE(isSymbolFontName(QStringLiteral("Symbol")));
    EXPECT_FALSE(isSymbolFontName(QStringLiteral("Symbola")));
}

// Lays markup out on a 400x60 image used as the paint device, so the test's font metrics match the
// ones layout used.
class MarkupLayout : public ::testing::Test {
protected:
    QImage image{400, 60, QImage::Format_RGB32};
    // bottom() is 5+30-1 = 34, so a run resting on the cell's bottom edge ends at y 35, which is
    // why the checks use bottom()+1.
    QRect rect{10, 5, 200, 30};
    // The font runs start with until a "/f" command changes it.
    QFont base{QStringLiteral("DejaVu Sans"), 8};

    QList<PlacedRun> layoutOf(const char* markup) {
        return MarkupPainter::layout(QString::fromUtf8(markup), rect, base, &image);
    }
    // Measures with the run's own font on the same image that layout used.
    int heightOf(const PlacedRun& run) { return QFontMetrics(run.font, &image).height(); }
};

TEST_F(MarkupLayout, DeltaTitleHasGreekLetterIndexOverIndexAndBottomAlignment) {
    const auto runs = layoutOf(kMarkupCaptions[2]);
    ASSERT_EQ(runs.size(), 5);
    EXPECT_EQ(runs[0].text, QStringLiteral("Δ"));
    // The Δ run must use a family that holds U+0394; the family's name is printed if it does not.
    EXPECT_TRUE(QFontMetrics(runs[0].font, &image).inFont(QChar(0x0394))) << runs[0].font.family().toStdString();
    // Layout starts two pixels inside the rect, here at x 12.
    EXPECT_EQ(runs[0].topLeft.x(), rect.left() + 2);
    EXPECT_EQ(runs[1].text, QStringLiteral("T"));
    EXPECT_EQ(runs[1].font.pointSize(), 12);
    // Runs follow on without gaps: each starts where the previous one's width ends. An upper index
    // is the exception, since it shares its x with the run that follows it.
    EXPECT_EQ(runs[1].topLeft.x(), runs[0].topLeft.x() + runs[0].width);
    // "-" (7 pt) over "max" (9 pt), both starting right after "T".
    EXPECT_EQ(runs[2].text, QStringLiteral("-"));
    EXPECT_EQ(runs[2].font.pointSize(), 7);
    EXPECT_EQ(runs[3].text, QStringLiteral("max"));
    EXPECT_EQ(runs[3].font.pointSize(), 9);
    EXPECT_EQ(runs[2].topLeft.x(), runs[3].topLeft.x());
    EXPECT_EQ(runs[2].topLeft.x(), runs[1].topLeft.x() + runs[1].width);
    EXPECT_EQ(runs[4].text, QStringLiteral(" [K]"));
    EXPECT_EQ(runs[4].topLeft.x(), runs[3].topLeft.x() + runs[3].width);
    // Plain runs sit on the cell's bottom edge.
    for (int i : {0, 1, 3, 4}) EXPECT_EQ(runs[i].topLeft.y() + heightOf(runs[i]), rect.bottom() + 1) << i;
    // The upper index is drawn at the top of the run before it, above "max".
    EXPECT_EQ(runs[2].topLeft.y(), runs[1].topLeft.y());
    EXPECT_LT(runs[2].topLeft.y(), runs[3].topLeft.y());
}

// The superscript's top is the previous run's top minus its own height / 1.5, with the fraction
// cut off. A height of 13 raises it by 8 (8.67 cut to 8), and the next run starts after the
// superscript's width.
TEST_F(MarkupLayout, SuperscriptIsRaisedAndAdvances) {
    const auto runs = layoutOf(kMarkupCaptions[7]);
    ASSERT_EQ(runs.size(), 4);
    EXPECT_EQ(runs[1].text, QStringLiteral(" [x1000, K"));
    const PlacedRun& sup = runs[2];
    EXPECT_EQ(sup.text, QStringLiteral("-1"));
    EXPECT_EQ(sup.topLeft.y(), runs[1].topLeft.y() - static_cast<int>(heightOf(sup) / 1.5));
    EXPECT_EQ(sup.topLeft.x(), runs[1].topLeft.x() + runs[1].width);
    EXPECT_EQ(runs[3].text, QStringLiteral("]"));
    EXPECT_EQ(runs[3].topLeft.x(), sup.topLeft.x() + sup.width);
}

TEST_F(MarkupLayout, TauTitleDrawsGreekTau) {
    const auto runs = layoutOf(kMarkupCaptions[8]);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs[0].text, QStringLiteral("τ"));
    EXPECT_TRUE(QFontMetrics(runs[0].font, &image).inFont(QChar(0x03C4)));
}

// Only row 0 gets its column's markup title. Data rows, empty text and text that already starts
// with "@" come back unchanged.
TEST(MarkupCellText, HeaderCellsUseTheMarkupTitleOfTheirColumn) {
    EXPECT_EQ(MarkupPainter::effectiveText(QStringLiteral("R [Ohm]  "), 0, 1), QString::fromUtf8(kMarkupCaptions[1]));
    EXPECT_EQ(MarkupPainter::effectiveText(QStringLiteral("Coef________"), 0, 11),
              QStringLiteral("@/fTimes New Roman_/s10_Check"));
    EXPECT_EQ(MarkupPainter::effectiveText(QString(), 0, 0), QString());
    EXPECT_EQ(MarkupPainter::effectiveText(QStringLiteral("1.234"), 3, 1), QStringLiteral("1.234"));
    EXPECT_EQ(MarkupPainter::effectiveText(QStringLiteral("@/s9_x"), 0, 4), QStringLiteral("@/s9_x"));
}

namespace {

struct InkExtent {
    // left and right stay -1 when nothing is dark, which is why callers assert left >= 0 before
    // comparing positions. dark counts the inked pixels.
    int left = -1, right = -1, dark = 0;
};

// Draws `text` as cell (row, column) on white and reports where ink landed.
InkExtent inkOf(const QString& text, int row, int column, QRect cell) {
    // The margin of 20 px right and 10 px below still catches ink that spills past the cell.
    QImage image(cell.right() + 20, cell.bottom() + 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        MarkupPainter::drawCellText(p, cell, text, row, column);
    }
    InkExtent ink;
    // Columns form the outer loop, so left is the first column holding any pixel darker than grey
    // 128.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                if (ink.left < 0) ink.left = x;
                ink.right = x;
                ++ink.dark;
            }
    return ink;
}

}  // namespace

TEST(MarkupCellText, HashTextIsLeftAlignedOthersCentred) {
    // This cell's centre is 20 + 200/2 = 120; the centred text's ink midpoint must lie within 2 px
    // of it.
    const QRect cell(20, 10, 200, 24);
    const InkExtent hashed = inkOf(QStringLiteral("#Block 1"), 1, 2, cell);
    const InkExtent centred = inkOf(QStringLiteral("Block 1"), 1, 2, cell);
    ASSERT_GE(hashed.left, 0);
    EXPECT_LE(hashed.left, cell.left() + 7);
    // Same ink, just moved: the "#" itself is not drawn.
    EXPECT_EQ(hashed.dark, centred.dark);
    const int centre = cell.left() + cell.width() / 2;
    EXPECT_NEAR((centred.left + centred.right) / 2, centre, 2);
}

TEST(MarkupCellText, SummaryColumnsAreBold) {
    const QRect cell(0, 0, 120, 24);
    // Same text and row; only the column decides that column 4 is drawn bold.
    const InkExtent bold = inkOf(QStringLiteral("12.34"), 1, 4, cell);
    const InkExtent normal = inkOf(QStringLiteral("12.34"), 1, 5, cell);
    EXPECT_GT(bold.dark, normal.dark);
    EXPECT_GT(bold.right - bold.left, normal.right - normal.left);
}

TEST(MarkupCellText, HeaderCellDrawsItsTitleNotThePlainCaption) {
    const QRect cell(0, 0, 140, 26);
    const InkExtent header = inkOf(QStringLiteral("_dTmax [K]  "), 0, 2, cell);
    // Left-aligned markup starts two pixels in; the plain caption would be centred.
    ASSERT_GE(header.left, 0);
    // Ink must start within 4 px of x 0; a centred caption in this 140 px cell would start much
    // further in.
    EXPECT_LE(header.left, 4);
}
