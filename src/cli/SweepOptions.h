#pragma once
// The options of zmeter-cli sweep: the set points, the settle time, the
// reports and output, and the measurement and instrument options it shares
// with zmeter-cli measure.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/MeasureOptions.h"

namespace zm::cli {

// A set point normally takes minutes: an hour means it will not come.
inline constexpr std::chrono::seconds kDefaultApproachTimeout{3600};

// Faults of the simulated thermostat, for trying how the sweep ends.
struct SimulatedThermostatFaults {
    std::uint16_t faultBits = 0;             // status bits reported on top of the model's own
    std::optional<double> faultAfterS;       // ... only from this many seconds on
    std::optional<double> unplugAfterS;      // the USB device gone after this many seconds
    double heldBelowK = 0.0;                 // regulation settles this far below the set point
    bool refusesSetPoints = false;           // every set point answered by an error
    bool any() const {
        return faultBits != 0 || faultAfterS || unplugAfterS || heldBelowK != 0.0 || refusesSetPoints;
    }
};

struct SweepOptions {
    // Devices, current, time, step, user folder, type, history, time scale
    // and the simulated Z-meter's faults, as measure takes them.
    MeasureOptions measure;
    std::vector<double> setPoints;  // --setpoints, as given
    std::optional<int> stabilizationS;
    std::string reportXlsx;
    std::string reportPdf;
    std::string format = "text";
    // With --simulate: the channels that carry a module (1..10); unset: the
    // bench of measure, modules on channels 1 to 9.
    std::vector<int> simulatedModules;
    bool simulatedLocalMode = false;  // the simulated thermostat starts in local mode
    std::string thermostatLog;        // the simulated thermostat's commands go here; empty: none
    SimulatedThermostatFaults thermostatFaults;
    // A set point not measured this long after it was sent ends the sweep.
    std::chrono::seconds approachTimeout{kDefaultApproachTimeout};
};

// Exit codes.
enum SweepExit {
    kSweepDone = 0,
    kSweepFailed = 1,         // a measurement failed, or a file could not be written
    kSweepUsage = 2,
    kSweepNoZMeter = 3,       // not found, or lost during the sweep
    kSweepNoThermostat = 4,
    kSweepLocalMode = 5,      // local mode, or a fault reported: the operator must act at the panel
    kSweepFault = kSweepLocalMode,
    kSweepNotConfirmed = 6,   // a set point not confirmed, or the thermostat fell silent
    kSweepNotReached = 7,     // a set point not measured within the approach time-out
};

// Fills `o` from the arguments; false (with a message) on anything wrong.
bool parseSweepArgs(const Args& args, SweepOptions& o);

// The files the sweep writes, by option: those of measure, the reports and
// the simulated thermostat's log, those given.
std::vector<NamedFile> sweepOutputs(const SweepOptions& o);

// "25,30,35" in any order; nothing for an empty list or a value that is no
// number.
std::optional<std::vector<double>> parseSetPointList(const std::string& text);
// "5-9" or "1,3,5-7": channels 1 to 10.
std::optional<std::vector<int>> parseChannelList(const std::string& text);

}  // namespace zm::cli
