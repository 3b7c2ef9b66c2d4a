#pragma once
// The serials, batch and operator of a run as the command line gives them.
#include <string>

#include "common/Result.h"
#include "recording/ModuleIdentity.h"

namespace zm::cli {

// "5=TB127-000981": channel 1..10 and a serial; an empty serial is none.
Outcome addSerial(ModuleIdentity& identity, const std::string& assignment);
// A file of "channel serial" lines (blank lines and "#" comments skipped).
Outcome addSerialsFromFile(ModuleIdentity& identity, const std::string& path);

}  // namespace zm::cli
