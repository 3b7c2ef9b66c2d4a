#pragma once
// The settings the main window reads at start-up and writes back at exit.
#include <array>
#include <string>
#include <vector>

#include "common/AtomicFile.h"
#include "common/NumberFormat.h"
#include "settings/IniFile.h"
#include "settings/MeasurementParameters.h"
#include "settings/SettingsKeys.h"

namespace zm::settings {

struct ThermostatSettings;

// "101" <-> {1, 0, 1}. A missing or non-digit character keeps that term on.
std::array<short, 3> parseCoeffMode(std::string_view text);
std::string coeffModeText(const std::array<short, 3>& flags);
// Whether the text is one parseCoeffMode takes as it stands: three digits
// at least.
bool isCompleteCoeffMode(std::string_view text);

// What went wrong reading the settings, for the operator.
struct SettingsProblems {
    // The file exists but cannot be read: every value has its default, and
    // the file must not be written over (it still holds the user's settings).
    std::string error;
    // Stored values not taken (outside their range, or not convertible):
    // each names the key, the text and the value used instead.
    std::vector<std::string> warnings;
    bool any() const { return !error.empty() || !warnings.empty(); }
};

struct GeneralSettings {
    bool codeSiteEnabled = kCodeSiteEnabled.fallback;
    int manualMode = kManualMode.fallback;
    std::string defBase{kDefBase.fallback};
    int coolerType = kCoolerType.fallback;
    int mode = kMode.fallback;
    int corrMode = kCorrMode.fallback;
    // Inter-pellets input, Joule heating, leading wires: 1 on, other off.
    std::array<short, 3> coeffFlags = parseCoeffMode(kCoeffMode.fallback);
    bool autoSaveHistory = kAutoSaveHistory.fallback;
    bool autoAddHistory = kAutoAddHistory.fallback;
    bool autoLoadTec = kAutoLoadTec.fallback;
    bool printStatistics = kPrintStatistics.fallback;
    std::string batch{kBatch.fallback};
    std::string operatorName{kOperator.fallback};  // empty: the login name
    bool clearSerialsAfterRun = kClearSerialsAfterRun.fallback;
    std::string resultsDatabase{kResultsDatabase.fallback};  // the lab's results server; empty: none
};

struct ParameterSettings {
    int currentMa = kIcur.fallback;
    int measuringTimeS = kTmeas.fallback;
    int timeStepMs = kT.fallback;
    bool checkR = kCheckR.fallback;
    bool checkZ = kCheckZ.fallback;
    bool checkDT = kCheckDT.fallback;
    bool checkTc = kCheckTc.fallback;
    // The limits in force with the checks; 0 where the file has none.
    ResultLimits limits;
    bool checkPolarity = kActiveTool.fallback == 1;
    int checkPolarityTime = kTimerHeaterSec.fallback;
    int timerHeaterSec = kTimerHeaterSec.fallback;
    int timerFanSec = kTimerFanSec.fallback;
    int timerSetpointSec = kTimerSetpointSec.fallback;
    int activeTool = kActiveTool.fallback;
};

struct StartupSettings {
    GeneralSettings general;
    std::string baseFile{kDefaultBaseFile};  // file of the current base, as `ListTECBASE` names it
    std::vector<std::string> baseNames;      // the keys of `ListTECBASE`, for the base menu
    ParameterSettings parameters;
    // The stored reference temperature in °C, for after the type list is
    // loaded (until then the start-up value 20.0 is in force).
    double referenceTemperature = kRefChoice.fallback / 10.0;
    SettingsProblems problems;
};

// Everything the start-up reads, in one pass over the file. The polarity
// check follows from the tool settings; its stored keys have no effect.
// A file that cannot be read gives the defaults and `problems.error`.
StartupSettings loadStartupSettings(const IniFile& file);

// The lab's results server the user folder's Parameters.ini names
// (ResultsDatabase=); empty when none, or when the file cannot be read.
std::string configuredResultsServer(const std::string& userFolder);

// The exit save: `General`, the exit keys of `Parameters` (the limits
// beside their checks), then the reference temperature, in one atomic
// replacement of the file. With `thermostat` given its sections go into the
// same write, so that they are saved together with the active tool.
Outcome saveExitSettings(const IniFile& file, const GeneralSettings& general,
                              const ParameterSettings& parameters, double referenceTemperature,
                              const NumberFormat& nf, const ThermostatSettings* thermostat = nullptr);

// Tenths of a degree as stored: ten times the value, truncated toward zero.
int referenceTemperatureTenths(double celsius);

}  // namespace zm::settings
