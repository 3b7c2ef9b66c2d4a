#pragma once
// A run spelled as text, for the queue of runs waiting for the database:
// one "key=value" line per field. Bytes that would break a line (control
// characters, "%", "|") are written as %XX; every other byte, also invalid
// UTF-8, is kept as it is. Numbers are written so they read back exactly.
#include <string>

#include "common/Result.h"
#include "results/StoredRun.h"

namespace zm {

std::string runToText(const StoredRun& run);

// The run the text spells, or why it cannot be read.
Result<StoredRun> runFromText(const std::string& text);

}  // namespace zm
