/*
 * Loads and saves the thermostat's enable flag and its set point list. A save rebuilds the KT8800
 * and SetPoints sections inside one IniFile::update, so set points from a longer earlier list do
 * not linger. A load never fails: it takes defaults from an empty document and passes the read
 * error on.
 */
#include "settings/ThermostatSettings.h"

#include "setpoint/SetPointLoading.h"
#include "settings/KeyAccess.h"
#include "vocabulary/Tool.h"

namespace zm::settings {

ThermostatSettings loadThermostatSettings(const IniFile& file, int activeTool) {
    const IniRead stored = file.read();
    // A failed read leaves doc empty, so every key reads as its default and the error travels in
    // s.error.
    const IniDocument& doc = stored.doc;
    ThermostatSettings s;
    s.error = stored.error;
    KeyReader read(doc, s.warnings);
    const bool storedEnabled = read(kThermostatEnabled) != 0;
    // The stored flag counts only while the fan is the active tool.
    s.enabled = activeTool == toolCode(Tool::Fan) && storedEnabled;
    s.setPoints = parseSetPointLines(doc.lines(kSetPoints), &s.skipped);
    return s;
}

void writeThermostatSettings(IniDocument& doc, const ThermostatSettings& values, const NumberFormat& nf) {
    // This is read before the section goes, since removeSection drops every line of KT8800;
    // EventLog is the only line put back.
    const auto eventLog = doc.value(kThermostatEventLog.section, kThermostatEventLog.name);
    doc.removeSection(kKT8800);
    doc.removeSection(kSetPoints);
    // Enabled is written first, so the rebuilt KT8800 section starts with it; the bool is stored
    // as 1 or 0.
    write(doc, kThermostatEnabled, values.enabled);
    if (eventLog) writeString(doc, kThermostatEventLog.section, kThermostatEventLog.name, *eventLog);
    for (std::size_t i = 0; i < values.setPoints.size(); ++i)
        writeFloat(doc, kSetPoints, std::string(kSetPointPrefix) + std::to_string(i + 1), values.setPoints[i], nf);
}

Outcome saveThermostatSettings(const IniFile& file, const ThermostatSettings& values, const NumberFormat& nf) {
    return file.update([&](IniDocument& doc) { writeThermostatSettings(doc, values, nf); });
}

Outcome saveToolAndThermostat(const IniFile& file, int activeTool, const ThermostatSettings& values,
                                   const NumberFormat& nf) {
    return file.update([&](IniDocument& doc) {
        write(doc, kActiveTool, activeTool);
        writeThermostatSettings(doc, values, nf);
    });
}

bool loadThermostatEventLog(const IniFile& file) { return read(file.load(), kThermostatEventLog); }

std::vector<double> parseSetPointLines(const std::vector<std::string>& lines, std::vector<std::string>* skipped) {
    std::vector<setpoint::SettingLine> pairs;
    pairs.reserve(lines.size());
    for (const std::string& line : lines) {
        const std::size_t eq = line.find('=');
        // The split is at the first "=", so a value that holds "=" stays whole; a line without one
        // becomes a name with an empty value.
        if (eq == std::string::npos) pairs.emplace_back(line, std::string());
        else pairs.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    setpoint::LoadedSetPoints loaded = setpoint::loadSetPoints(pairs);
    if (skipped)
        for (const setpoint::SkippedSetPoint& s : loaded.skipped) skipped->push_back(s.message());
    return std::move(loaded.setPoints);
}

}  // namespace zm::settings
