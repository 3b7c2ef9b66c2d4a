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
// PDF file, not even a partial one).
int runHistoryPrint(const HistoryPrintJob& job, const NumberFormat& nf, std::FILE* err);

}  // namespace zm::app
