#pragma once
// The thermostat's keys: section `KT8800` and the set points of section
// `SetPoints` ("S1", "S2", ... in table order, °C).
#include <string>
#include <vector>

#include "common/NumberFormat.h"
#include "settings/IniFile.h"

namespace zm::settings {

struct ThermostatSettings {
    bool enabled = false;
    std::vector<double> setPoints;  // °C, table order
    // The lines of `SetPoints` whose value is no number: skipped, the other
    // lines still load. One message each, naming the line.
    std::vector<std::string> skipped{};
    // Stored values of `KT8800` not taken (`Enabled` other than 0 or 1):
    // each names the key, the text and the value used instead.
    std::vector<std::string> warnings{};
    // Set when the file exists but cannot be read: nothing was loaded.
    std::string error{};
};

// Read when the properties window opens. The stored `Enabled` only counts
// while the fan is the active tool (`activeTool` 2).
ThermostatSettings loadThermostatSettings(const IniFile& file, int activeTool);

// Rewrites `KT8800` and `SetPoints` from scratch, keeping the traffic log
// switch of `KT8800`, which the properties window does not own.
Outcome saveThermostatSettings(const IniFile& file, const ThermostatSettings& values, const NumberFormat& nf);
void writeThermostatSettings(IniDocument& doc, const ThermostatSettings& values, const NumberFormat& nf);

// The active tool (`Parameters` / `ActiveTool`, 0 none, 1 heater, 2 fan)
// with the thermostat's sections, in one write. The thermostat runs only
// with the fan: saved apart, a program killed between the two saves would
// leave a fan tool with the thermostat off, or the thermostat on with
// another tool, which the next start would show.
Outcome saveToolAndThermostat(const IniFile& file, int activeTool, const ThermostatSettings& values,
                                   const NumberFormat& nf);

// The traffic log switch of the thermostat link.
bool loadThermostatEventLog(const IniFile& file);

// Set points from the "key=value" lines of `SetPoints`: every line whose key
// begins with "S" gives one, the text after the last "=" (at most 10
// characters) converted. Lines whose text is no number are skipped; with
// `skipped` given, a message naming each skipped line is appended to it.
std::vector<double> parseSetPointLines(const std::vector<std::string>& lines,
                                       std::vector<std::string>* skipped = nullptr);

}  // namespace zm::settings
