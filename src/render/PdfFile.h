#pragma once
// A PDF drawn with QPainter and written the one crash-safe way every file of
// the program is written (common/AtomicFile.h): complete or not at all, only
// over a regular file, through a symbolic link to its target, keeping an
// existing file's owner and mode. The report page and the printed history
// both go through it.
#include <QString>
#include <functional>
#include <string>

#include "common/Result.h"

class QPdfWriter;

namespace zm::render {

// Pixels per inch of every PDF the program writes.
inline constexpr int kPdfResolution = 600;

// Draws the document's pages on `writer`, which is set up already; fails
// with the reason when the pages could not be drawn.
using PdfDrawing = std::function<Outcome(QPdfWriter& writer)>;

// Draws the document into memory (A4 portrait without margins, at
// kPdfResolution, titled `title`), then writes it to `path`. Works without
// a display: where no Qt GUI application exists yet, one is created on the
// "offscreen" platform and kept for the rest of the process, and Qt's own
// diagnostics are kept out of the process's stderr from then on. Call from
// the main thread. The error names `path`.
Outcome writePdfFile(const std::string& path, const QString& title, const PdfDrawing& draw);

}  // namespace zm::render
