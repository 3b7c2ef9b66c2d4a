#pragma once
// How a measurement ended, in words for the operator: "finished", or
// "failed" with the worker's status text ("failed (Error Send GT)"). The
// number of the final state stays for scripts (JSON "state").
#include <string>

#include "vocabulary/RunCommand.h"

namespace zm::cli {

std::string runEndText(RunCommand state, const std::string& status);

}  // namespace zm::cli
