#pragma once
// The settings the main window reads at start-up and writes back at exit.
#include <array>
#include <string>

#include "common/AtomicFile.h"
#include "settings/IniFile.h"
#include "settings/SettingsKeys.h"

namespace zm::settings {

// "101" <-> {1, 0, 1}. A missing or non-digit character keeps that term on.
std::array<short, 3> parseCoeffMode(std::string_view text);
std::string coeffModeText(const std::array<short, 3>& flags);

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
};

struct ParameterSettings {
    int currentMa = kIcur.fallback;
    int measuringTimeS = kTmeas.fallback;
    int timeStepMs = kT.fallback;
    bool checkR = kCheckR.fallback;
    bool checkZ = kCheckZ.fallback;
    bool checkDT = kCheckDT.fallback;
    bool checkTc = kCheckTc.fallback;
    bool checkPolarity = kActiveTool.fallback == 1;
    int checkPolarityTime = kTimerHeaterSec.fallback;
    int timerHeaterSec = kTimerHeaterSec.fallback;
    int timerFanSec = kTimerFanSec.fallback;
    int timerSetpointSec = kTimerSetpointSec.fallback;
    int activeTool = kActiveTool.fallback;
};

struct StartupSettings {
    GeneralSettings general;
    std::string baseFile{kDefaultBaseFile};  // file of the current base, relative to the user folder
    ParameterSettings parameters;
    double referenceTemperature = kStartReferenceTemperature;  // until loadReferenceTemperature
};

// Everything the start-up reads, in one pass over the file. The polarity
// check follows from the tool settings; its stored keys have no effect.
StartupSettings loadStartupSettings(const IniFile& file);

// The reference temperature in °C from its stored tenths of a degree.
double loadReferenceTemperature(const IniFile& file);

// The exit save: `General`, the exit keys of `Parameters`, then the
// reference temperature, in one atomic replacement of the file.
WriteOutcome saveExitSettings(const IniFile& file, const GeneralSettings& general,
                              const ParameterSettings& parameters, double referenceTemperature);


// Tenths of a degree as stored: ten times the value, truncated toward zero.
int referenceTemperatureTenths(double celsius);

}  // namespace zm::settings
