#pragma once
// The tables zmeter-cli measure prints on stdout: raw results per channel
// and polarity, and with a user folder the corrected figures as well.
#include <string>

#include "recording/CorrectedResults.h"
#include "cli/MeasureRun.h"
#include "vocabulary/CoolerMode.h"

namespace zm::cli {

// The corrected figures and what they were corrected for.
struct CorrectedReport {
    const CorrectedResults& values;
    std::string typeId;
    CoolerMode coolerMode = CoolerMode::SingleStage;
    double referenceC = 20.0;
};

// `corrected` null: raw values only.
void printJson(const RunOutcome& o, const CorrectedReport* corrected);
void printCsv(const RunOutcome& o, const CorrectedReport* corrected);
void printText(const RunOutcome& o, const CorrectedReport* corrected);

}  // namespace zm::cli
