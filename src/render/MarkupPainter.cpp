/*
 * Lays out and draws the markup titles of grid and history cells. parseMarkup turns a string into
 * font, size and text operations. layout walks them with a LayoutState holding the font, the
 * Symbol flag and the pen position, and produces PlacedRuns at absolute positions. fittedLayout
 * repeats layout at a shrinking scale until extent lies inside the area, and drawRuns paints the
 * runs. drawCellText picks between markup and plain text, centring plain text or left-aligning it
 * after a leading '#'.
 */
#include "render/MarkupPainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "render/HeaderCaptions.h"
#include "render/MarkupText.h"

namespace zm::render {

namespace {

constexpr int kMarkupLeftPadding = 2;
constexpr int kHashTextLeftPadding = 5;
// A superscript is raised by its own height divided by this.
constexpr double kSuperscriptRaise = 1.5;
// Fitting a markup text into a cell: how often its sizes are shrunk at
// most, and the share of the exact fit taken each time (a little under it).
constexpr int kFitAttempts = 6;
constexpr double kFitShrink = 0.97;

// Families tried for the Greek letters of the "Symbol" font, serif first so
// they match the Times-like titles around them.
const QStringList& greekFamilies() {
    // Built once and shared by every call.
    static const QStringList families = {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                                         QStringLiteral("DejaVu Serif"), QStringLiteral("DejaVu Sans")};
    return families;
}

struct LayoutState {
    QFont font;
    bool symbol = false;
    int x = 0;
    int y = 0;
};

QString runText(const LayoutState& state, const QString& text) {
    // Text set in the Symbol font is mapped to Unicode, so its Greek letters show in ordinary
    // fonts.
    return state.symbol ? symbolToUnicode(text) : text;
}

}  // namespace

void MarkupPainter::applyFontName(QFont& font, const QString& name) {
    if (isSymbolFontName(name)) {
        font.setFamilies(greekFamilies());
    } else {
        font.setFamilies({name});
    }
}

QList<PlacedRun> MarkupPainter::layout(const QString& markup, const QRect& rect, const QFont& baseFont,
                                       QPaintDevice* device, double scale) {
    QList<PlacedRun> runs;
    // Runs start 2 pixels in from the left edge. Bold and italic are cleared so the base font's
    // style does not carry into the titles.
    LayoutState state{baseFont, false, rect.left() + kMarkupLeftPadding, rect.top()};
    state.font.setBold(false);
    state.font.setItalic(false);
    // Only point-sized fonts are scaled; a font without a point size keeps its size.
    if (scale != 1.0 && state.font.pointSizeF() > 0) state.font.setPointSizeF(state.font.pointSizeF() * scale);
    auto place = [&](const QString& text, QPoint at) {
        const QString shown = runText(state, text);
        const int width = QFontMetrics(state.font, device).horizontalAdvance(shown);
        runs.append({shown, state.font, at, width});
        return width;
    };
    for (const MarkupOp& op : parseMarkup(markup)) {
        switch (op.kind) {
        case MarkupOp::Font:
            state.symbol = isSymbolFontName(op.text);
            applyFontName(state.font, op.text);
            break;
        case MarkupOp::Size:
            // At scale 1 the integer point size is kept as given.
            if (scale == 1.0)
                state.font.setPointSize(op.size);
            else
                state.font.setPointSizeF(op.size * scale);
            break;
        case MarkupOp::Upper:
            // Placed without moving x, so the next run starts at the same x.
            place(op.text, {state.x, state.y});
            break;
        case MarkupOp::Super: {
            const int height = QFontMetrics(state.font, device).height();
            // Raised by two thirds of its height: 12 pixels of text sit 8 pixels up.
            state.x += place(op.text, {state.x, state.y - static_cast<int>(height / kSuperscriptRaise)});
            break;
        }
        case MarkupOp::Plain:
            // Plain runs sit on the cell's bottom edge. Later raised runs are measured from this
            // y.
            state.y = rect.bottom() + 1 - QFontMetrics(state.font, device).height();
            state.x += place(op.text, {state.x, state.y});
            break;
        }
    }
    return runs;
}

QRect MarkupPainter::extent(const QList<PlacedRun>& runs, QPaintDevice* device) {
    QRect covered;
    for (const PlacedRun& run : runs)
        covered |= QRect(run.topLeft, QSize(run.width, QFontMetrics(run.font, device).height()));
    return covered;
}

QList<PlacedRun> MarkupPainter::fittedLayout(const QString& markup, const QRect& area, const QFont& baseFont,
                                             QPaintDevice* device) {
    double scale = 1.0;
    QList<PlacedRun> runs = layout(markup, area, baseFont, device);
    // Font sizes do not scale the metrics exactly (whole pixels, hinting):
    // shrink again until the runs fit, a few times at most.
    for (int attempt = 0; attempt < kFitAttempts; ++attempt) {
        const QRect covered = extent(runs, device);
        if (covered.isEmpty() || area.contains(covered)) break;
        // The shrink is the smaller of the width and height ratios, capped at 1, times 0.97. An
        // area 100 wide with runs reaching 120 gives 100 / 120 × 0.97 ≈ 0.81.
        const double wide = static_cast<double>(area.right() + 1 - area.left()) / (covered.right() + 1 - area.left());
        const double high = static_cast<double>(area.height()) / covered.height();
        scale *= std::min({wide, high, 1.0}) * kFitShrink;
        runs = layout(markup, area, baseFont, device, scale);
    }
    return runs;
}

void MarkupPainter::drawRuns(QPainter& painter, const QList<PlacedRun>& runs) {
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::black);
    for (const PlacedRun& run : runs) {
        painter.setFont(run.font);
        const QFontMetrics fm(run.font, painter.device());
        // topLeft is the box's top; the baseline lies one ascent lower.
        painter.drawText(run.topLeft + QPoint(0, fm.ascent()), run.text);
    }
    painter.restore();
}

QString MarkupPainter::effectiveText(const QString& text, int row, int column) {
    // Only a non-empty, non-markup title in row 0 is replaced by the column's markup caption; any
    // other text is returned unchanged.
    if (row == 0 && !text.isEmpty() && !isMarkup(text)) return QString::fromUtf8(markupCaptionForColumn(column));
    return text;
}

void MarkupPainter::drawCellText(QPainter& painter, const QRect& rect, const QString& cellText, int row, int column) {
    painter.save();
    painter.setBrush(Qt::NoBrush);
    const QString text = effectiveText(cellText, row, column);
    if (isMarkup(text)) {
        drawRuns(painter, layout(text, rect, painter.font(), painter.device()));
        painter.restore();
        return;
    }
    QFont font = painter.font();
    font.setItalic(false);
    // Bold is chosen per column; italic is always off.
    font.setBold(isBoldColumn(column));
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetrics fm(font, painter.device());
    const bool leftAligned = text.startsWith(QLatin1Char('#'));
    const QString shown = leftAligned ? text.mid(1) : text;
    const int width = fm.horizontalAdvance(shown);
    const int height = fm.height();
    // A leading '#' is dropped and the text drawn 5 pixels from the left; otherwise it is centred.
    // Both are centred vertically.
    const int x = leftAligned ? rect.left() + kHashTextLeftPadding : rect.left() + (rect.width() - width) / 2;
    const int y = rect.top() + (rect.height() - height) / 2;
    painter.drawText(QPoint(x, y + fm.ascent()), shown);
    painter.restore();
}

}  // namespace zm::render
