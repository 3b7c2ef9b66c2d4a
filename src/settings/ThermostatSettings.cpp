#include "settings/ThermostatSettings.h"

#include "settings/KeyAccess.h"

namespace zm::settings {

ThermostatSettings loadThermostatSettings(const IniFile& file, int activeTool) {
    const IniRead stored = file.read();
    const IniDocument& doc = stored.doc;
    ThermostatSettings s;
    s.error = stored.error;
    s.enabled = activeTool == 2 && read(doc, kThermostatEnabled);
    s.setPoints = parseSetPointLines(doc.lines(kSetPoints));
    return s;
}

WriteOutcome saveThermostatSettings(const IniFile& file, const ThermostatSettings& values, const NumberFormat& nf) {
    return file.update([&](IniDocument& doc) {
        const auto eventLog = doc.value(kThermostatEventLog.section, kThermostatEventLog.name);
        doc.removeSection(kKT8800);
        doc.removeSection(kSetPoints);
        write(doc, kThermostatEnabled, values.enabled);
        if (eventLog) writeString(doc, kThermostatEventLog.section, kThermostatEventLog.name, *eventLog);
        for (std::size_t i = 0; i < values.setPoints.size(); ++i)
            writeFloat(doc, kSetPoints, std::string(kSetPointPrefix) + std::to_string(i + 1), values.setPoints[i], nf);
    });
}

bool loadThermostatEventLog(const IniFile& file) { return read(file.load(), kThermostatEventLog); }

std::vector<double> parseSetPointLines(const std::vector<std::string>& lines) {
    std::vector<double> out;
    for (const std::string& line : lines) {
        if (line.empty() || (line[0] != 'S' && line[0] != 's')) continue;
        const std::string text = line.substr(line.rfind('=') + 1, kSetPointTextLimit);
        if (const auto v = parseStoredFloat(text)) out.push_back(*v);
    }
    return out;
}

}  // namespace zm::settings
