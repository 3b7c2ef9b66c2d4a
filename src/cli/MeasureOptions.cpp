/*
 * Turns the measure command line into MeasureOptions and resolves the run's current, time and
 * step. parseMeasureArgs walks the arguments once, and each option consumes its value by advancing
 * the shared index; anything unknown, malformed or out of range stops it with a one-line stderr
 * message. After the loop it checks the rules that span options and may fill in the desktop
 * program's user folder. measureOutputs and resolveRunParameters are called after parsing: one
 * lists the files to keep apart from the inputs, the other merges the command line over settings
 * or built-in defaults.
 */
#include "cli/MeasureOptions.h"

#include <cstdio>

#include "common/NumberFormat.h"
#include "engine/TransientAnalysis.h"
#include "settings/UserFolder.h"
#include "vocabulary/SamplePlan.h"

namespace zm::cli {
namespace {

// Test current from 1 to 100 mA, as the usage text gives; time and step reuse SamplePlan's ranges
// so the options and the plan agree.
constexpr SampleRange kCurrentRange{1, 100, 1};  // mA
constexpr SampleRange kTimeRange = SamplePlan::kMeasuringTimeRangeS;
constexpr SampleRange kStepRange = SamplePlan::kStepRangeMs;
constexpr SampleRange kHeaterRange{0, 3600, 1};  // s

// Reads the argument after option i as an integer within range, moving i onto it; nullopt when
// none follows (i untouched), when it does not parse or when it is out of range.
std::optional<int> intArg(const Args& args, std::size_t& i, SampleRange range) {
    if (i + 1 >= args.size()) return std::nullopt;
    const auto value = parseInteger(args[++i]);
    if (!value || !range.contains(*value)) return std::nullopt;
    return static_cast<int>(*value);
}

// Any other --format value falls through to the generic error.
bool isFormat(const std::string& s) { return s == "text" || s == "csv" || s == "json"; }

// Options whose value is a file or folder: an empty one names none.
bool isFileOption(const std::string& a) {
    // Only these four get the empty-value check in parseMeasureArgs.
    return a == "--dump-samples" || a == "--user-folder" || a == "--history" || a == "--simulate-log";
}

// "zmeter-cli COMMAND: " + the message, as one line on stderr.
void complain(std::string_view command, const std::string& message) {
    // %.*s with an explicit length prints the string_view, which need not end in a NUL.
    std::fprintf(stderr, "zmeter-cli %.*s: %s\n", static_cast<int>(command.size()), command.data(), message.c_str());
}

// Always false, so a branch can report and return in one statement; the rejected text follows the
// message in quotes.
bool fail(std::string_view command, const char* message, const std::string& what) {
    complain(command, std::string(message) + " \"" + what + "\"");
    return false;
}

}  // namespace

// The %s near the end takes the help text from simulatedFaultsUsage().
void measureUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: zmeter-cli measure [--simulate] [--port \"DESCRIPTION=PATH\"]... [options]\n"
                 "  --current MA         test current, 1 to 100 mA (default 25)\n"
                 "  --time SECONDS       measuring time, 0 to 1200 s (default 10)\n"
                 "  --step MS            time step, 20 to 1000 ms in steps of 20 (default 20)\n"
                 "  --heater SECONDS     polarity check with the heater on for that long\n"
                 "  --resistance-only    measure only the ambient temperature and resistances\n"
                 "  --format FORMAT      text, csv or json (default text)\n"
                 "  --dump-samples FILE  write every stored sample as CSV\n"
                 "  --time-scale X       run the simulated instrument X times faster\n"
                 "  --user-folder DIR    use \"Parameters.ini\" and the TEC base in DIR: corrected\n"
                 "                       results; current, time and step default to the settings\n"
                 "  --type ID            cooler type of the TEC base (default \"Default\")\n"
                 "  --history FILE       append the run as a block to a history file\n"
                 "                       (--type and --history without --user-folder: the user\n"
                 "                       folder of the desktop program)\n"
                 "  --serial CH=SERIAL   the serial of the module on channel CH (1 to 10); repeatable\n"
                 "  --serials FILE       serials from a file of \"CHANNEL SERIAL\" lines\n"
                 "  --batch NAME         the batch (lot) of the modules\n"
                 "  --operator NAME      who measured (default: the login name)\n"
                 "With --user-folder each run that measured anything is kept in the results\n"
                 "database \"results.sqlite\" of that folder (see zmeter-cli results).\n"
                 "%s"
                 "The run ends at once when SIGINT or SIGTERM arrives; the instrument is stopped\n"
                 "and what was measured is printed. Exit status: 0 for a complete run with at\n"
                 "least one channel measured validly, 1 when the run failed or measured no channel\n"
                 "validly or a file could not be written, 2 for bad options, 128 + the signal\n"
                 "number after an interruption.\n",
                 simulatedFaultsUsage());
}

// Single-valued options take their last occurrence, while --port and --simulate-fault append. `o`
// is filled in place, so after a failure it may hold part of the command line.
bool parseMeasureArgs(const Args& args, MeasureOptions& o, std::string_view command) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Branches that need a value skip themselves when none follows, so the option ends in the
        // final else.
        const bool hasValue = i + 1 < args.size();
        std::optional<int> n;
        // Checked before dispatch, so an empty file name is refused instead of being stored as the
        // empty string that elsewhere means no file.
        if (hasValue && args[i + 1].empty() && isFileOption(a)) {
            complain(command, a + " names no file");
            return false;
        }
        if (a == "--simulate") {
            o.devices.simulate = true;
        } else if (a == "--port" && hasValue) {
            const auto mapping = device::parsePortMapping(args[++i]);
            if (!mapping) return fail(command, "bad port mapping", args[i]);
            o.devices.ports.push_back(*mapping);
        } else if (a == "--current" && (n = intArg(args, i, kCurrentRange))) {
            o.current = n;
        } else if (a == "--time" && (n = intArg(args, i, kTimeRange))) {
            o.time = n;
        } else if (a == "--step" && (n = intArg(args, i, kStepRange))) {
            o.step = n;
        } else if (a == "--heater" && (n = intArg(args, i, kHeaterRange))) {
            o.heaterSeconds = n;
        } else if (a == "--resistance-only") {
            o.resistanceOnly = true;
        } else if (a == "--format" && hasValue && isFormat(args[i + 1])) {
            o.format = args[++i];
        } else if (a == "--dump-samples" && hasValue) {
            o.dumpFile = args[++i];
        } else if (a == "--time-scale" && hasValue) {
            const auto x = parseDouble(args[++i], NumberFormat::invariant());
            // !(*x > 0.0) rejects zero, negatives and NaN, since every comparison with NaN is
            // false.
            if (!x || !(*x > 0.0)) return fail(command, "bad time scale", args[i]);
            o.timeScale = *x;
        } else if (a == "--user-folder" && hasValue) {
            o.userFolder = args[++i];
        } else if (a == "--type" && hasValue) {
            o.typeId = args[++i];
        } else if (a == "--history" && hasValue) {
            o.historyFile = args[++i];
        } else if (a == "--simulate-fault" && hasValue) {
            auto fault = parseSimulatedFault(args[++i]);
            if (!fault) return fail(command, "bad fault", args[i]);
            o.simulatedFaults.push_back(std::move(*fault));
        } else if (a == "--simulate-log" && hasValue) {
            o.simulateLog = args[++i];
        } else if (a == "--serial" && hasValue) {
            // The error text from addSerial becomes the message, followed by the rejected
            // argument.
            if (const Outcome set = addSerial(o.identity, args[++i]); !set) return fail(command, set.error().c_str(), args[i]);
        } else if (a == "--serials" && hasValue) {
            if (const Outcome set = addSerialsFromFile(o.identity, args[++i]); !set) return fail(command, set.error().c_str(), args[i]);
        } else if (a == "--batch" && hasValue) {
            o.identity.batch = args[++i];
            // An empty --batch leaves no batch rather than an empty name.
            if (o.identity.batch->empty()) o.identity.batch.reset();
        } else if (a == "--operator" && hasValue) {
            o.identity.operatorName = args[++i];
        } else {
            return fail(command, "bad or incomplete option", a);
        }
    }
    // Checked after the loop, so --simulate may come before or after the options it enables.
    if ((!o.simulatedFaults.empty() || !o.simulateLog.empty()) && !o.devices.simulate) {
        complain(command, "--simulate-fault and --simulate-log need --simulate");
        return false;
    }
    if ((o.typeId || !o.historyFile.empty()) && o.userFolder.empty()) {
        // A cooler type and a history row mean corrected figures, which need
        // the settings and the TEC base: those the desktop program uses.
        o.userFolder = settings::resolveUserFolder(settings::currentProcessEnvironment());
        // Reported on stderr although parsing succeeds, so the user sees whose settings were
        // taken.
        complain(command, "the settings and the TEC base of the user folder \"" + o.userFolder + "\" are used");
    }
    return true;
}

// Each file carries the option that named it, so a clash can be reported by option name; empty
// options are left out.
std::vector<NamedFile> measureOutputs(const MeasureOptions& o) {
    std::vector<NamedFile> outputs;
    if (!o.historyFile.empty()) outputs.push_back({"--history", o.historyFile});
    if (!o.dumpFile.empty()) outputs.push_back({"--dump-samples", o.dumpFile});
    if (!o.simulateLog.empty()) outputs.push_back({"--simulate-log", o.simulateLog});
    return outputs;
}

std::optional<RunParameters> resolveRunParameters(const MeasureOptions& o, const RunParameters& defaults,
                                                  std::string_view command) {
    // Command-line values win one by one: e.g. --time 30 over defaults of 25 mA, 10 s and 40 ms
    // gives 25 mA, 30 s and 40 ms.
    const RunParameters p{o.current.value_or(defaults.current), o.time.value_or(defaults.time),
                          o.step.value_or(defaults.step)};
    // Values from a settings file have not been checked yet.
    if (!kCurrentRange.contains(p.current) || !kTimeRange.contains(p.time) || !kStepRange.contains(p.step)) {
        // All three values are named, since the merged set may mix command-line and settings
        // values.
        complain(command, "current " + std::to_string(p.current) + " mA, measuring time " + std::to_string(p.time) +
                              " s or time step " + std::to_string(p.step) + " ms out of range");
        return std::nullopt;
    }
    // Fewer than 10 samples per polarity leave nothing to analyse.
    if (!o.resistanceOnly && SamplePlan{.measuringTimeS = p.time, .stepMs = p.step}.secondPolaritySamples() < kOhmicSamples) {
        // Skipped for --resistance-only; the count comes from secondPolaritySamples for the merged
        // time and step.
        complain(command, "measuring time too short for the time step");
        return std::nullopt;
    }
    return p;
}

}  // namespace zm::cli
