#pragma once
// A user folder the program has never used: it gets "Parameters.ini" with
// the default settings and the sample files the program ships (a TEC base
// of common module geometries), so the cooler type list is not empty and
// the corrections work at once. A file that is already there, in any
// spelling of its name, is never written over.
#include <string>
#include <vector>

#include "common/NumberFormat.h"
#include "settings/UserFolder.h"

namespace zm::settings {

// Where an installed program keeps its shipped files: share/zmeter beside
// the bin folder of the executable (the install prefix); otherwise
// `fallback` (the source tree's samples for a program run from its build
// folder), when that exists. Empty when neither does.
std::string sampleDataFolder(const ProcessEnvironment& env, const std::string& fallback = {});

struct [[nodiscard]] FirstRunOutcome {
    std::vector<std::string> created;  // file names written into the user folder
    std::string error;                 // the first write that failed; empty when none did
};

// Writes what `userFolder` is missing: the default settings, and every file
// of `sampleFolder` (may be empty: no samples).
FirstRunOutcome prepareUserFolder(const std::string& userFolder, const std::string& sampleFolder,
                                  const NumberFormat& nf);

}  // namespace zm::settings
