/*
 * Reads the Devices section into port mappings. Only keys made of the port prefix and digits are
 * taken. Each value is split at its first "=" into a trimmed description and a trimmed path, and
 * entries with an empty side are dropped. mappedPort then searches the list in file order.
 */
#include "settings/DeviceSettings.h"

#include <algorithm>
#include <cctype>

#include "settings/IniValues.h"
#include "settings/SettingsKeys.h"

namespace zm::settings {
namespace {

bool isPortKey(std::string_view key) {
    // The prefix alone is refused, so at least one digit must follow; the prefix is compared
    // case-insensitively, so "port2" and "PORT2" match as well.
    if (key.size() <= kPortPrefix.size()) return false;
    for (std::size_t i = 0; i < kPortPrefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(key[i])) != std::tolower(static_cast<unsigned char>(kPortPrefix[i])))
            return false;
    const std::string_view number = key.substr(kPortPrefix.size());
    return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Only spaces and tabs are removed, from both ends.
std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

std::vector<PortMapping> loadPortMappings(const IniFile& file) {
    const IniDocument doc = file.load();
    std::vector<PortMapping> out;
    for (const std::string& key : doc.keys(kDevices)) {
        if (!isPortKey(key)) continue;
        const std::string value = readString(doc, kDevices, key, "");
        // A description may not contain "=", a path might.
        const auto eq = value.find('=');
        if (eq == std::string::npos) continue;
        PortMapping m{trimmed(value.substr(0, eq)), trimmed(value.substr(eq + 1))};
        if (!m.description.empty() && !m.path.empty()) out.push_back(std::move(m));
    }
    return out;
}

std::string mappedPort(const std::vector<PortMapping>& mappings, std::string_view description) {
    // The first mapping with an exactly equal, case-sensitive description wins over any later
    // duplicates.
    for (const PortMapping& m : mappings)
        if (m.description == description) return m.path;
    return {};
}

}  // namespace zm::settings
