#pragma once
// The TEC bases known to the program: section `ListTECBASE` maps each base
// name to its file, relative to the user folder.
#include <string>
#include <vector>

#include "settings/IniFile.h"

namespace zm::settings {

// Base names in file order.
std::vector<std::string> baseNames(const IniFile& file);

// The file of a base; "vekltd.tec" when the name has no entry.
std::string baseFileName(const IniDocument& doc, std::string_view baseName);
std::string baseFileName(const IniFile& file, std::string_view baseName);

}  // namespace zm::settings
