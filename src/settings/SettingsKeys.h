#pragma once
// Every section and key of "Parameters.ini" with its default and range, in
// one place. A key's default applies when the key is missing, when its text
// does not convert, and (with a warning) when its value is outside the range.
#include <climits>
#include <string_view>

#include "vocabulary/SamplePlan.h"

namespace zm::settings {

struct IntKey {
    std::string_view section, name;
    int fallback;
    // The values the key may hold: min, min + step, ... up to max.
    int min = INT_MIN, max = INT_MAX, step = 1;
};
struct BoolKey {
    std::string_view section, name;
    bool fallback;
};
struct StringKey {
    std::string_view section, name;
    std::string_view fallback;
};
// Floats whose default is the value currently in force.
struct FloatKey {
    std::string_view section, name;
};
// The values a float key may hold, ends included.
struct FloatRange {
    double min, max;
};

inline constexpr std::string_view kSettingsFileName = "Parameters.ini";

// --- General ----------------------------------------------------------------
inline constexpr std::string_view kGeneral = "General";
inline constexpr BoolKey kCodeSiteEnabled{kGeneral, "CodeSiteEnabled", false};
inline constexpr IntKey kManualMode{kGeneral, "ManualMode", 1, 0, 1};  // 0 addition, 1 multiplication
inline constexpr StringKey kDefBase{kGeneral, "DefBase", "VEK_BASE"};
inline constexpr IntKey kCoolerType{kGeneral, "CoolerType", 0, 0, 2};  // 0 single, 1 + heat sink, 2 two stage
// Kept and written back, with no other effect. It holds one of the three
// cooler modes' numbers; a value beyond them is a damaged file, reported
// like any other rather than carried on.
inline constexpr IntKey kMode{kGeneral, "Mode", 0, 0, 2};
inline constexpr IntKey kCorrMode{kGeneral, "CorrMode", 0, 0, 2};      // 0 Default, 1 Manual, 2 None
inline constexpr StringKey kCoeffMode{kGeneral, "CoeffMode", "111"};
inline constexpr BoolKey kAutoSaveHistory{kGeneral, "AutoSaveHistory", true};
inline constexpr BoolKey kAutoAddHistory{kGeneral, "AutoAddHistory", true};
inline constexpr BoolKey kAutoLoadTec{kGeneral, "AutoLoadTec", false};
inline constexpr BoolKey kPrintStatistics{kGeneral, "Print Statistics", false};
// Who measures and which lot, for the results database; a file without them
// starts with no batch and the login name as the operator.
inline constexpr StringKey kBatch{kGeneral, "Batch", ""};
inline constexpr StringKey kOperator{kGeneral, "Operator", ""};
// Serials are emptied after each stored run, so that none is carried onto
// the next module.
inline constexpr BoolKey kClearSerialsAfterRun{kGeneral, "ClearSerialsAfterRun", true};
// The lab's results server (a libpq URI or key=value string, never with a
// password); empty: the results stay in the user folder's SQLite file only.
// Read, never written: the program does not own this line of the file.
inline constexpr StringKey kResultsDatabase{kGeneral, "ResultsDatabase", ""};

// --- Parameters (cooler type "Default", limit checks, tool timers) ----------
inline constexpr std::string_view kParameters = "Parameters";
inline constexpr IntKey kIcur{kParameters, "Icur", 40, 1, 100};        // mA
inline constexpr IntKey kTmeas{kParameters, "Tmeas", 40, SamplePlan::kMeasuringTimeRangeS.min,
                               SamplePlan::kMeasuringTimeRangeS.max};  // s
inline constexpr IntKey kT{kParameters, "T", SamplePlan::kDefaultStepMs, SamplePlan::kStepRangeMs.min,
                           SamplePlan::kStepRangeMs.max, SamplePlan::kStepRangeMs.increment};  // ms
inline constexpr BoolKey kCheckR{kParameters, "CheckR", false};
inline constexpr BoolKey kCheckZ{kParameters, "CheckZ", false};
inline constexpr BoolKey kCheckDT{kParameters, "CheckDT", false};
inline constexpr BoolKey kCheckTc{kParameters, "CheckTc", false};
// The limits in force, beside their checks: written at exit, restored at
// start. A file without them leaves the limits at 0.
inline constexpr std::string_view kCheckRMin = "CheckRMin", kCheckRMax = "CheckRMax", kCheckDTMin = "CheckDTMin",
                                  kCheckDTMax = "CheckDTMax", kCheckZMin = "CheckZMin", kCheckZMax = "CheckZMax",
                                  kCheckTcMin = "CheckTcMin", kCheckTcMax = "CheckTcMax";
// The limits are edited in at most 8 characters (Min and Max edits).
inline constexpr FloatRange kLimitRange{-9999.999, 9999.999};
// The heater period has no edit range; an hour bounds it.
inline constexpr IntKey kTimerHeaterSec{kParameters, "Timer_Heater_Sec", 8, 0, 3600};
// Written at exit; at start both follow from the tool settings, so their
// stored values have no effect. A stored value the key cannot hold is still
// reported: the exit save replaces it.
inline constexpr BoolKey kCheckPolarity{kParameters, "CheckPolarity", false};
inline constexpr IntKey kCheckPolarityTime{kParameters, "CheckPolarityTime", kTimerHeaterSec.fallback,
                                           kTimerHeaterSec.min, kTimerHeaterSec.max};
inline constexpr IntKey kTimerFanSec{kParameters, "Timer_Fan_Sec", 8, 8, 300};
inline constexpr IntKey kTimerSetpointSec{kParameters, "Timer_Setpoint_Sec", 30, 30, 1000};
inline constexpr IntKey kActiveTool{kParameters, "ActiveTool", 0, 0, 2};  // 0 none, 1 heater, 2 fan

// Measurement parameter names: the keys of `Parameters` for the type
// "Default", and the suffixes after the identifier in `TECsParameter`.
inline constexpr std::string_view kDefaultTypeId = "Default";
inline constexpr std::string_view kTECsParameter = "TECsParameter";
inline constexpr std::string_view kRMin = "RMin", kRMax = "RMax", kDTMin = "dTMin", kDTMax = "dTMax",
                                  kZMin = "ZMin", kZMax = "ZMax", kTimeMin = "TimeMin", kTimeMax = "TimeMax";

// --- RefTemperature -----------------------------------------------------------
inline constexpr IntKey kRefChoice{"RefTemperature", "Choice", 200, 0, 1000};  // tenths of a degree Celsius
inline constexpr double kStartReferenceTemperature = 20.0;             // before Choice is applied

// --- ListTECBASE (read only; maintained outside the program) -------------------
inline constexpr std::string_view kListTECBASE = "ListTECBASE";
inline constexpr std::string_view kDefaultBaseFile = "vekltd.tec";

// --- Thermostat ---------------------------------------------------------------------
inline constexpr std::string_view kKT8800 = "KT8800";
inline constexpr IntKey kThermostatEnabled{kKT8800, "Enabled", 0, 0, 1};
// Traffic log of the thermostat link, off unless switched on in the file.
inline constexpr BoolKey kThermostatEventLog{kKT8800, "EventLog", false};
inline constexpr std::string_view kSetPoints = "SetPoints";
inline constexpr std::string_view kSetPointPrefix = "S";
inline constexpr std::size_t kSetPointTextLimit = 10;  // characters read after the last "="

// --- Devices: where each instrument is found ("DESCRIPTION=PATH") -------------------
inline constexpr std::string_view kDevices = "Devices";
inline constexpr std::string_view kPortPrefix = "Port";

// --- install.log beside the executable -----------------------------------------------
inline constexpr std::string_view kPointerFileName = "install.log";
inline constexpr StringKey kUserFolder{"install", "UserFolder", ""};
inline constexpr std::string_view kXdgAppFolder = "zmeter";

}  // namespace zm::settings
