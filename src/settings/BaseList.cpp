/*
 * Looks up section ListTECBASE: baseNames lists its keys, and baseFileName reads one key's file,
 * falling back to kDefaultBaseFile; the IniFile overloads load the file first.
 */
#include "settings/BaseList.h"

#include "settings/IniValues.h"
#include "settings/SettingsKeys.h"

namespace zm::settings {

std::vector<std::string> baseNames(const IniFile& file) { return file.load().keys(kListTECBASE); }

std::string baseFileName(const IniDocument& doc, std::string_view baseName) {
    return readString(doc, kListTECBASE, baseName, kDefaultBaseFile);
}

std::string baseFileName(const IniFile& file, std::string_view baseName) {
    return baseFileName(file.load(), baseName);
}

}  // namespace zm::settings
