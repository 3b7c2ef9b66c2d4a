/*
 * Turns the section's key/value pairs into set points in line order. Each value that parses is
 * kept; each one that does not is collected with its position, key and value so that the caller
 * can report it.
 */
#include "setpoint/SetPointLoading.h"

#include "common/NumberFormat.h"

namespace zm::setpoint {

namespace {
constexpr std::size_t kValueTextLimit = 10;
}

std::string SkippedSetPoint::message() const {
    return "SetPoints: line " + std::to_string(line) + " (" + key + "=" + value +
           ") is not a number and was skipped";
}

LoadedSetPoints loadSetPoints(const std::vector<SettingLine>& lines) {
    LoadedSetPoints out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& [key, value] = lines[i];
        // Lines with other keys are passed over but still count in the reported position, which is
        // the index among all lines.
        if (key.empty() || (key[0] != 'S' && key[0] != 's')) continue;
        // The line is "key=value"; its text after the last "=" lies in the value.
        const std::size_t eq = value.rfind('=');
        const std::string text = value.substr(eq == std::string::npos ? 0 : eq + 1, kValueTextLimit);
        if (const auto v = parseDoubleAnySeparator(text))
            out.setPoints.push_back(*v);
        else
            out.skipped.push_back(SkippedSetPoint{i + 1, key, value});
    }
    return out;
}

}  // namespace zm::setpoint
