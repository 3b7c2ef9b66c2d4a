#pragma once
// Who and what a run measured, for the results database: the serial of the
// module on each channel, the batch and the operator.
#include <array>
#include <optional>
#include <string>

#include "common/Result.h"
#include "vocabulary/ChannelResult.h"

namespace zm::cli {

struct ModuleIdentity {
    std::array<std::optional<std::string>, kChannelCount> serials;  // by channel - 1
    std::optional<std::string> batch;
    std::string operatorName;  // empty: the login name
};

// "5=TB127-000981": channel 1..10 and a serial; an empty serial is none.
Outcome addSerial(ModuleIdentity& identity, const std::string& assignment);
// A file of "channel serial" lines (blank lines and "#" comments skipped).
Outcome addSerialsFromFile(ModuleIdentity& identity, const std::string& path);

// The login name of the user running the program.
std::string loginName();

}  // namespace zm::cli
