#pragma once
// Subcommands of zmeter-cli. Each lives in its own file and gets the
// arguments after the subcommand name; the return value is the exit code.
#include <cstdio>
#include <string>
#include <vector>

namespace zm::cli {

using Args = std::vector<std::string>;

int runProbe(const Args& args);
int runMeasure(const Args& args);
int runHistory(const Args& args);
int runThermostat(const Args& args);
int runSweep(const Args& args);
int runResults(const Args& args);

// Each subcommand's usage text, for `--help` (stdout) and for a wrong
// option (stderr).
void probeUsage(std::FILE* out);
void measureUsage(std::FILE* out);
void historyUsage(std::FILE* out);
void thermostatUsage(std::FILE* out);
void sweepUsage(std::FILE* out);
void resultsUsage(std::FILE* out);

}  // namespace zm::cli
