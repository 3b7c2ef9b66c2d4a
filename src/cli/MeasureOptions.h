#pragma once
// The options of zmeter-cli measure. Current, measuring time and time step
// may be left open on the command line: they then come from the user
// folder's settings, or from the built-in defaults without one.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Commands.h"
#include "cli/ModuleIdentity.h"
#include "cli/MeasureRunSimulation.h"
#include "common/CommandFiles.h"
#include "device/BackendSelect.h"
#include "vocabulary/SamplePlan.h"

namespace zm::cli {

struct MeasureOptions {
    device::DeviceOptions devices;
    std::optional<int> current;  // mA
    std::optional<int> time;     // s
    std::optional<int> step;     // ms
    std::optional<int> heaterSeconds;
    bool resistanceOnly = false;
    std::string format = "text";
    std::string dumpFile;
    double timeScale = 1.0;
    std::string userFolder;         // empty: raw values, no settings
    std::optional<std::string> typeId;
    std::string historyFile;        // empty: no history
    std::vector<SimulatedFault> simulatedFaults;  // with --simulate only
    std::string simulateLog;        // empty: none
    ModuleIdentity identity;        // serials, batch and operator for the results database
};

// What a run uses when the command line leaves a value open.
struct RunParameters {
    int current = 25;  // mA
    int time = 10;     // s
    int step = SamplePlan::kDefaultStepMs;  // ms
};

// Fills `o` from the arguments; false (with a message) on anything wrong,
// an empty file name included. `command` names the subcommand in the
// messages ("measure", "sweep"). --type and --history without --user-folder
// take the user folder the desktop program uses: their figures are the
// corrected ones.
bool parseMeasureArgs(const Args& args, MeasureOptions& o, std::string_view command);

// The files the run writes, by option: --history (appended), --dump-samples
// and --simulate-log, those given.
std::vector<NamedFile> measureOutputs(const MeasureOptions& o);

// The command line's values over `defaults`; nullopt (with a message naming
// `command`) when the result is out of range or leaves too few samples to
// analyse.
std::optional<RunParameters> resolveRunParameters(const MeasureOptions& o, const RunParameters& defaults,
                                                  std::string_view command);

}  // namespace zm::cli
