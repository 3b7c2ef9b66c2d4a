#pragma once
// What zmeter-cli sweep prints on stdout: per set point what its
// measurement gave, and the results table of the run (the rows the report
// draws), as text or JSON.
#include "cli/SweepRun.h"

namespace zm::cli {

void printSweepText(const SweepOutcome& outcome);
void printSweepJson(const SweepOutcome& outcome);

}  // namespace zm::cli
