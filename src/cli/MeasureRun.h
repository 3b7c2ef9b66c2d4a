#pragma once
// One measurement run through the same worker, reports and run presenter
// as the desktop program, with a stand-in user-interface thread. Progress
// goes to stderr.
#include <array>
#include <optional>
#include <string>

#include "cli/MeasureOptions.h"
#include "engine/ChannelResult.h"

namespace zm::cli {

// What the run leaves for printing, copied on the user-interface thread.
struct RunOutcome {
    int state = 0;
    std::string status;
    std::optional<double> ambient;  // as reported; unset when never reported
    std::string ambientCaption;     // the ambient label as the main window shows it
    ChannelResults results{};
    std::array<std::array<double, kPolarityCount>, kChannelCount> residual{};
    std::array<int, kPolarityCount> storedBlocks{};
    bool dumpFailed = false;  // --dump-samples could not be written
};

// Nothing when no instrument answers (reported on stderr).
std::optional<RunOutcome> performRun(const MeasureOptions& options, const RunParameters& parameters);

}  // namespace zm::cli
