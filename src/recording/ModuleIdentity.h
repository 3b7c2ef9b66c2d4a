#pragma once
// Who and what a run measured, for the results database: the serial of the
// module on each channel, the batch and the operator.
#include <array>
#include <optional>
#include <string>

#include "vocabulary/ChannelResult.h"

namespace zm {

struct ModuleIdentity {
    std::array<std::optional<std::string>, kChannelCount> serials;  // by channel - 1; none: no serial
    std::optional<std::string> batch;
    std::string operatorName;  // empty: the login name
};

}  // namespace zm
