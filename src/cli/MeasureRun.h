#pragma once
// One measurement run through the same worker, reports and run presenter
// as the desktop program, with a stand-in user-interface thread. Progress
// goes to stderr.
#include <array>
#include <optional>
#include <string>

#include "cli/MeasureOptions.h"
#include "vocabulary/ChannelResult.h"
#include "vocabulary/RunCommand.h"

namespace zm::cli {

// What the run leaves for printing, copied on the user-interface thread.
struct RunOutcome {
    RunCommand state = RunCommand::Idle;
    std::string status;
    std::optional<double> ambient;  // as reported; unset when never reported
    std::string ambientCaption;     // the ambient label as the main window shows it
    std::string identity;           // the Z-meter's identity as it answered
    ChannelResults results{};
    std::array<std::array<double, kPolarityCount>, kChannelCount> residual{};
    std::array<int, kPolarityCount> storedBlocks{};
    bool dumpFailed = false;  // --dump-samples could not be written
    bool simulateLogFailed = false;  // --simulate-log could not be written
    int interruptSignal = 0;  // SIGINT or SIGTERM that cancelled the run
};

// Nothing when no instrument answers (reported on stderr). Once the
// interrupt handlers are installed (cli/Interrupts.h), SIGINT and SIGTERM
// cancel a run in progress: the worker stops the instrument (and switches
// the heater off) as Cancel Measure would, and performRun returns what was
// measured so far.
std::optional<RunOutcome> performRun(const MeasureOptions& options, const RunParameters& parameters);

}  // namespace zm::cli
