#pragma once
// What zmeter-cli measure takes from a user folder, as the main window
// does at start-up: the settings of "Parameters.ini", the record of the
// cooler type from the TEC base in use, the corrections and cooler mode in
// force, and the reference temperature.
#include <optional>
#include <string>
#include <vector>

#include "cli/MeasureOptions.h"
#include "common/CommandFiles.h"
#include "common/Result.h"
#include "corrections/CorrectionState.h"

namespace zm::cli {

struct UserSetup {
    std::string typeId;  // text of the cooler type box; empty when there is none
    CorrectionState corrections;
    CorrectionInputs inputs;  // ambient and current are filled in by the run
    RunParameters parameters;
    // For the operator: a record with missing parameters, stored values
    // that were not taken (one per line).
    std::string notice;
    // The files of the folder that were read (the settings, the TEC base),
    // which no output of the command may replace.
    std::vector<NamedFile> filesRead;
};

// `typeId` unset takes the type selected at start-up, "Default". Fails for a folder that does not exist, a settings file or
// TEC base that exists but cannot be read, a base file named outside the
// folder, or a type asked for by name that the TEC base has no usable
// record of. File names match without regard to case, as on Windows.
Result<UserSetup> loadUserSetup(const std::string& folder, const std::optional<std::string>& typeId);

}  // namespace zm::cli
