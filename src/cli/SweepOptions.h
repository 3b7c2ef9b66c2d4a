#pragma once
// The options of zmeter-cli sweep: the set points, the settle time, the
// reports and output, and the measurement and instrument options it shares
// with zmeter-cli measure.
#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/MeasureOptions.h"

namespace zm::cli {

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
};

// Exit codes.
enum SweepExit {
    kSweepDone = 0,
    kSweepFailed = 1,         // a measurement failed, or a file could not be written
    kSweepUsage = 2,
    kSweepNoZMeter = 3,
    kSweepNoThermostat = 4,
    kSweepLocalMode = 5,
    kSweepNotConfirmed = 6,   // a set point not confirmed, or the thermostat fell silent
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
