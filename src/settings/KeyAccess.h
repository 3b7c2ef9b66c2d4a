#pragma once
// Reads and writes of the keys declared in SettingsKeys.h, defaults included.
#include <optional>
#include <string>
#include <vector>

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

// Reads keys of one document and notes, for the operator, every stored value
// that is not taken: a text that does not convert, or a number outside the
// key's range. Such a key reads as its default (or the value in force).
class KeyReader {
public:
    KeyReader(const IniDocument& doc, std::vector<std::string>& warnings) : doc_(doc), warnings_(warnings) {}

    int operator()(const IntKey& k) { return integer(k, k.fallback, std::to_string(k.fallback)); }
    bool operator()(const BoolKey& k) { return boolean(k, k.fallback); }
    std::string operator()(const StringKey& k) { return read(doc_, k); }

    // The key's value; `fallback` when it is missing or not taken, which the
    // warning names as `fallbackText`.
    int integer(const IntKey& k, int fallback, const std::string& fallbackText);
    // The key's value; `fallback` when it is missing or not a number.
    bool boolean(const BoolKey& k, bool fallback);
    // A float key; nothing when it is missing, not a number or outside
    // `range` (noted).
    std::optional<double> number(std::string_view section, std::string_view name, const FloatRange& range,
                                 const std::string& fallbackText);

    // Notes a stored text that is not taken.
    void warn(std::string_view section, std::string_view name, std::string_view text, std::string_view problem,
              std::string_view fallbackText);

private:
    const IniDocument& doc_;
    std::vector<std::string>& warnings_;
};

}  // namespace zm::settings
