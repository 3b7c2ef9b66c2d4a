#pragma once
// Draws cell texts the way the channel grid and the printed history do: the
// markup of the column titles (left- and bottom-aligned runs with font
// changes, indices and superscripts) and plain texts (centred, or
// left-aligned after a leading "#", bold in the summary columns). Works on
// any QPainter, so the screen and the printer share it.
#include <QFont>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;
class QPaintDevice;

namespace zm::render {

struct PlacedRun {
    QString text;   // as drawn (Symbol letters already turned into Greek)
    QFont font;
    QPoint topLeft;
    int width = 0;
};

class MarkupPainter {
public:
    // Where each run of a markup text lands inside `rect`, measured on
    // `device` (screen or printer) starting from `baseFont`, every font size
    // (the base font's and the markup's own) multiplied by `scale`.
    static QList<PlacedRun> layout(const QString& markup, const QRect& rect, const QFont& baseFont,
                                   QPaintDevice* device, double scale = 1.0);

    // The same runs made to fit into `area`: where they would run past it
    // at their own sizes, every size is scaled down alike.
    static QList<PlacedRun> fittedLayout(const QString& markup, const QRect& area, const QFont& baseFont,
                                         QPaintDevice* device);

    // The rectangle the runs cover, each as high as its font's line.
    static QRect extent(const QList<PlacedRun>& runs, QPaintDevice* device);

    // Draws laid-out runs.
    static void drawRuns(QPainter& painter, const QList<PlacedRun>& runs);

    // Draws `text` of the cell (row, column) into `rect` with the painter's
    // current font as the base font. The background is left alone.
    static void drawCellText(QPainter& painter, const QRect& rect, const QString& text, int row, int column);

    // The font a markup font name stands for here; "Symbol" becomes a font
    // that has Greek letters.
    static void applyFontName(QFont& font, const QString& name);

    // The cell text as drawn: header cells of row 0 show their column's
    // markup title instead of the plain caption.
    static QString effectiveText(const QString& text, int row, int column);

    static bool isBoldColumn(int column) { return column == 1 || column == 4 || column == 7 || column == 10; }
};

}  // namespace zm::render
