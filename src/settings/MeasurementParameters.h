#pragma once
// Measurement parameters per cooler type: current, measuring time, time step
// and the eight result limits. The type "Default" keeps them in section
// `Parameters`; every other type in `TECsParameter` under its identifier
// followed by a suffix ("Big Cooler_Icur", spaces kept).
#include <string>
#include <string_view>
#include <vector>

#include "common/NumberFormat.h"
#include "common/Result.h"
#include "settings/IniFile.h"

namespace zm::settings {

struct ResultLimits {
    double rMin = 0, rMax = 0;          // Ohm
    double dTMin = 0, dTMax = 0;        // K
    double zMin = 0, zMax = 0;          // 1/1000 K
    double timeMin = 0, timeMax = 0;    // s
};

struct MeasurementParameters {
    int currentMa = 0;
    int measuringTimeS = 0;
    int timeStepMs = 0;
    ResultLimits limits;
};

// The key of one parameter for a cooler type, e.g. ("Default", "Icur") ->
// {"Parameters", "Icur"} and ("X 1", "Icur") -> {"TECsParameter", "X 1_Icur"}.
struct ParameterKey {
    std::string section;
    std::string name;
};
ParameterKey parameterKey(std::string_view typeId, std::string_view parameter);

// Saved at every measurement start.
Outcome saveMeasurementParameters(const IniFile& file, std::string_view typeId,
                                       const MeasurementParameters& values, const NumberFormat& nf);

struct LoadedParameters {
    MeasurementParameters values;
    // Stored values not taken: each names the key, the text and the value
    // kept instead.
    std::vector<std::string> warnings;
};

// The auto-load: every value missing from the file (a type never measured)
// keeps its value from `current`, and so does every stored value outside
// its range or not convertible, noted in the warnings. Fails with the
// file's error when it cannot be read: the values in force then stay.
Result<LoadedParameters> loadMeasurementParameters(const IniFile& file, std::string_view typeId,
                                                   const MeasurementParameters& current);

}  // namespace zm::settings
