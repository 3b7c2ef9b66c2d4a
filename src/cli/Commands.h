#pragma once
// Subcommands of zmeter-cli. Each lives in its own file and gets the
// arguments after the subcommand name; the return value is the exit code.
#include <string>
#include <vector>

namespace zm::cli {

using Args = std::vector<std::string>;

int runProbe(const Args& args);
int runMeasure(const Args& args);
int runHistory(const Args& args);
int runThermostat(const Args& args);

}  // namespace zm::cli
