#pragma once
// "zmeter --print-history": a history file printed into a PDF file as the
// "Print" item prints it, without a display and without a window. Needs a
// QGuiApplication (fonts); the program starts one on the offscreen
// platform for this.
#include <cstdio>

#include "app/main/CommandLine.h"
#include "common/NumberFormat.h"

namespace zm::app {

// Returns the exit code: 0 when the PDF was written; 1 when the history,
// the comment or the output could not be used (a message on `err`, and no
// PDF file, not even a partial one): a history file that is none (as an
// append to it would find), a comment that is not UTF-8 text or is longer
// than kLongestComment, a PDF that would replace the history or the
// comment, or that is no regular file.
int runHistoryPrint(const HistoryPrintJob& job, const NumberFormat& nf, std::FILE* err);

}  // namespace zm::app
