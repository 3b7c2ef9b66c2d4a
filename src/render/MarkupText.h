#pragma once
// The small markup language of the grid headers and the printed titles: a
// text that begins with "@" carries commands "/f" (font name), "/s" (size in
// points), "/u" (upper index over lower index) and "/v" (superscript), each
// argument ended by "_"; everything else is plain text runs.
#include <QString>
#include <QList>

namespace zm::render {

struct MarkupOp {
    enum Kind { Font, Size, Upper, Super, Plain };
    Kind kind;
    QString text;  // font name, run text or index text
    int size = 0;  // for Size

    bool operator==(const MarkupOp&) const = default;
};

inline bool isMarkup(const QString& text) { return text.startsWith(QLatin1Char('@')); }

// Splits a markup text (with or without its leading "@") into operations.
// Unknown command letters and sizes that are not integers are consumed and
// dropped; a missing "_" ends the argument at the end of the text.
QList<MarkupOp> parseMarkup(QString text);

// The classic "Symbol" font draws Latin letters as Greek ones ("D" is Delta,
// "t" is tau). Returns the text with those letters replaced by Unicode Greek,
// so any font with Greek glyphs shows it.
QString symbolToUnicode(const QString& text);

inline bool isSymbolFontName(const QString& name) {
    return name.compare(QLatin1String("symbol"), Qt::CaseInsensitive) == 0;
}

}  // namespace zm::render
