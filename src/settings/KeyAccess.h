#pragma once
// Reads and writes of the keys declared in SettingsKeys.h, defaults included.
#include <string>

#include "settings/IniValues.h"
#include "settings/SettingsKeys.h"

namespace zm::settings {

inline int read(const IniDocument& doc, const IntKey& k) { return readInteger(doc, k.section, k.name, k.fallback); }
inline bool read(const IniDocument& doc, const BoolKey& k) { return readBool(doc, k.section, k.name, k.fallback); }
inline std::string read(const IniDocument& doc, const StringKey& k) {
    return readString(doc, k.section, k.name, k.fallback);
}

inline void write(IniDocument& doc, const IntKey& k, int v) { writeInteger(doc, k.section, k.name, v); }
inline void write(IniDocument& doc, const BoolKey& k, bool v) { writeBool(doc, k.section, k.name, v); }
inline void write(IniDocument& doc, const StringKey& k, std::string_view v) { writeString(doc, k.section, k.name, v); }

}  // namespace zm::settings
