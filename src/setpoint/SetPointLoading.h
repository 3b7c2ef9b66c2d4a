#pragma once
// The set points as the settings file stores them: the key/value lines of
// section `SetPoints` ("S1", "S2", ... in table order).
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace zm::setpoint {

using SettingLine = std::pair<std::string, std::string>;  // key, value

struct SkippedSetPoint {
    std::size_t line = 0;  // position in the section, from 1
    std::string key;
    std::string value;
    // "SetPoints: line 2 (S2=abc) is not a number and was skipped"
    std::string message() const;
};

struct LoadedSetPoints {
    std::vector<double> setPoints;  // in the order of the lines
    std::vector<SkippedSetPoint> skipped;
};

// Every line whose key begins with "S" (either case, as the file's keys are
// matched) gives one set point: the text after the last "=" of the line, at
// most 10 characters, as a number with "." or "," as decimal separator.
// A line whose text is no number is skipped and reported; the other lines
// still load.
LoadedSetPoints loadSetPoints(const std::vector<SettingLine>& lines);

}  // namespace zm::setpoint
