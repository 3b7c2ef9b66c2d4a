#pragma once
// The status text of each run state that needs no run data.
#include <string>

#include "vocabulary/RunCommand.h"

namespace zm {

// Every state except 81 (sampling), whose text depends on the heater.
std::string fixedStatusText(RunCommand state);

}  // namespace zm
