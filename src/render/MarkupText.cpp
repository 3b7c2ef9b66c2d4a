/*
 * Turns the header markup into a list of operations and maps Latin letters to Greek ones for
 * Symbol-font runs. parseMarkup eats its own copy of the text from the front. A run of slashes
 * brings in a one-letter command; takeArgument reads that command's argument up to the next "_",
 * and appendCommand turns the letter and argument into an op. Any other text up to the next slash
 * becomes a Plain op. symbolToUnicode stands apart from the parser and works one character at a
 * time.
 */
#include "render/MarkupText.h"

namespace zm::render {

namespace {

// Reads the argument of a command: up to (not including) the next "_",
// which is removed too.
QString takeArgument(QString& text) {
    // With no "_", the whole rest of the text is the argument and is removed. Otherwise the "_"
    // goes with it, so parsing goes on just after it.
    const qsizetype end = text.indexOf(QLatin1Char('_'));
    QString arg = end < 0 ? text : text.left(end);
    text.remove(0, end < 0 ? text.size() : end + 1);
    return arg;
}

void appendCommand(QList<MarkupOp>& ops, QChar letter, const QString& arg) {
    switch (letter.unicode()) {
    case 'f':
        ops.append({MarkupOp::Font, arg});
        break;
    case 's': {
        bool ok = false;
        const int size = arg.trimmed().toInt(&ok);
        // A size that is not a whole number, or is zero or negative, adds no op, though its
        // argument is still consumed: "/s12_" gives Size 12, while "/sx_" gives nothing.
        if (ok && size > 0) ops.append({MarkupOp::Size, {}, size});
        break;
    }
    case 'u':
        ops.append({MarkupOp::Upper, arg});
        break;
    case 'v':
        ops.append({MarkupOp::Super, arg});
        break;
    default:
        break;  // unknown command: consumed, nothing drawn
    }
}

}  // namespace

QList<MarkupOp> parseMarkup(QString text) {
    QList<MarkupOp> ops;
    // The "@" is dropped, so a text with or without it parses the same.
    if (isMarkup(text)) text.remove(0, 1);
    while (!text.isEmpty()) {
        if (text.front() == QLatin1Char('/')) {
            // "//" acts as a single "/".
            qsizetype slashes = 0;
            while (slashes < text.size() && text[slashes] == QLatin1Char('/')) ++slashes;
            // Any number of slashes counts as one, so "//f" acts like "/f". A trailing slash with
            // nothing after it ends parsing without adding an op.
            text.remove(0, slashes);
            if (text.isEmpty()) break;
            const QChar letter = text.front();
            text.remove(0, 1);
            appendCommand(ops, letter, takeArgument(text));
            continue;
        }
        // Plain text runs to the next slash or to the end: "ab/f x_" gives Plain "ab", then Font "
        // x".
        const qsizetype end = text.indexOf(QLatin1Char('/'));
        const qsizetype length = end < 0 ? text.size() : end;
        ops.append({MarkupOp::Plain, text.left(length)});
        text.remove(0, length);
    }
    return ops;
}

QString symbolToUnicode(const QString& text) {
    // Latin letter -> Greek letter, in the order of the Symbol font's layout.
    static const char16_t kUpper[26] = {u'Α', u'Β', u'Χ', u'Δ', u'Ε', u'Φ', u'Γ', u'Η', u'Ι', u'ϑ', u'Κ', u'Λ', u'Μ',
                                        u'Ν', u'Ο', u'Π', u'Θ', u'Ρ', u'Σ', u'Τ', u'Υ', u'ς', u'Ω', u'Ξ', u'Ψ', u'Ζ'};
    static const char16_t kLower[26] = {u'α', u'β', u'χ', u'δ', u'ε', u'φ', u'γ', u'η', u'ι', u'ϕ', u'κ', u'λ', u'μ',
                                        u'ν', u'ο', u'π', u'θ', u'ρ', u'σ', u'τ', u'υ', u'ϖ', u'ω', u'ξ', u'ψ', u'ζ'};
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        // Only ASCII letters change. Each is looked up by its distance from 'A' or 'a', so both
        // tables must keep 26 entries in Latin alphabetical order; digits, punctuation and other
        // characters pass through.
        if (u >= u'A' && u <= u'Z') c = QChar(kUpper[u - u'A']);
        else if (u >= u'a' && u <= u'z') c = QChar(kLower[u - u'a']);
    }
    return out;
}

}  // namespace zm::render
