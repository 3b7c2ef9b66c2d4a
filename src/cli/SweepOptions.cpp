/*
 * Turns the arguments of zmeter-cli sweep into a SweepOptions. parseSweepArgs takes the sweep's
 * own options in a single pass and passes every other argument, in order, to the measure parser.
 * It then checks how the options combine. parseSetPointList and parseChannelList cut their comma
 * lists with split, and fail prints the message and returns false so that a parser can return it
 * directly. sweepUsage prints the help, and sweepOutputs lists the files that a parsed
 * SweepOptions will write.
 */
#include "cli/SweepOptions.h"

#include <algorithm>
#include <cstdio>

#include "cli/HexWord.h"
#include "common/NumberFormat.h"
#include "thermostat/Requests.h"

namespace zm::cli {
namespace {

// Up to the settings key's limit; shorter than its 30 s for trying things out.
constexpr int kStabilizationMin = 0, kStabilizationMax = 1000;  // s
// Both bounds are inclusive in parseSweepArgs and match the 1 to 86400 s range that the usage text
// gives.
constexpr long long kApproachTimeoutMin = 1, kApproachTimeoutMax = 86400;  // s

// Keeps empty pieces, so "25,,30" gives "25", "", "30", a trailing comma gives a final empty
// piece, and an empty text gives one empty piece; every piece then goes to the number parser like
// any other.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        // With no separator left, substr with npos takes the rest of the text.
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// Always false, so that a parser can end with return fail(...); the offending text is quoted after
// the message.
bool fail(const char* message, const std::string& what) {
    std::fprintf(stderr, "zmeter-cli sweep: %s \"%s\"\n", message, what.c_str());
    return false;
}

}  // namespace

// The first %s puts simulatedFaultsUsage() between the simulator options and the paragraph on
// progress, and the second names the stop request sent to the thermostat. The exit statuses listed
// are the values of SweepExit.
void sweepUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: zmeter-cli sweep [--simulate [--time-scale X]] [--port \"DESCRIPTION=PATH\"]...\n"
                 "         [--setpoints LIST] [--stabilization SECONDS] [measurement options]\n"
                 "         [--report-xlsx FILE] [--report-pdf FILE] [--format text|json]\n"
                 "Steps the thermostat through the set points in the order given; at each it\n"
                 "waits until the set point is reached and has held for the settle time, then\n"
                 "measures all channels of the Z-meter.\n"
                 "  --setpoints LIST     set points in degrees Celsius, e.g. 25,30,35 (default:\n"
                 "                       section SetPoints of the user folder's settings)\n"
                 "  --stabilization S    seconds (0 to 1000) the reached set point must hold before\n"
                 "                       the measurement (default: Timer_Setpoint_Sec, else 30)\n"
                 "  --approach-timeout S seconds (1 to 86400) a set point may take from being sent\n"
                 "                       to its measurement (default 3600)\n"
                 "  --current MA         test current, 1 to 100 mA\n"
                 "  --time SECONDS       measuring time, 0 to 1200 s\n"
                 "  --step MS            time step, 20 to 1000 ms in steps of 20\n"
                 "  --user-folder DIR    settings, set points, TEC base and corrections of DIR\n"
                 "  --type ID            cooler type of the TEC base (default \"Default\")\n"
                 "  --history FILE       append every set point's run as a block to a history file\n"
                 "  --report-xlsx FILE   write the report as an Excel workbook\n"
                 "  --report-pdf FILE    write the report page as a PDF\n"
                 "  --format FORMAT      text or json (default text)\n"
                 "  --port \"D=PATH\"      the instrument of description D on a serial port (both\n"
                 "                       the Z-meter and \"THERMOSTAT KT8800\" may be mapped)\n"
                 "  --simulate           simulated Z-meter on a simulated thermostat\n"
                 "  --time-scale X       run the simulated instruments X times faster\n"
                 "  --simulate-modules LIST  channels with a module, e.g. 5-9 (default 1-9)\n"
                 "  --sim-local-mode     the simulated thermostat is in local mode\n"
                 "  --sim-thermostat-log FILE  write the commands the simulated thermostat received\n"
                 "  --sim-thermostat-fault HEX [--sim-thermostat-fault-after SECONDS]\n"
                 "                       the simulated thermostat reports these fault bits\n"
                 "  --sim-thermostat-unplug-after SECONDS  the simulated thermostat is unplugged\n"
                 "  --sim-thermostat-held-below K  it settles K kelvins below every set point\n"
                 "  --sim-thermostat-refuse  it refuses every set point\n"
                 "%s"
                 "Progress goes to stderr once a second. SIGINT or SIGTERM stops the thermostat\n"
                 "(\"%s\") and the measurement, and the rows collected so far are printed and\n"
                 "written to the reports.\n"
                 "A thermostat fault, a lost instrument or a set point not reached in time stops\n"
                 "the thermostat and ends the sweep; a measurement in progress runs to its end\n"
                 "unless the Z-meter was lost. Set points outside the thermostat's work range\n"
                 "are refused before the first is sent.\n"
                 "Exit status: 0 every set point measured; 1 a measurement failed or a file could\n"
                 "not be written; 2 bad options, or set points outside the work range; 3 Z-meter\n"
                 "not found or lost; 4 thermostat not found; 5 thermostat in local mode or\n"
                 "reporting a fault; 6 set point not confirmed or the thermostat does not\n"
                 "answer; 7 a set point not reached within the approach time-out; 128 + the\n"
                 "signal number after an interruption.\n",
                 simulatedFaultsUsage(), std::string(kStopRegulationRequest).c_str());
}

// Measure's files come first. Each path that is not empty follows with the option that named it,
// because an empty path means the option was not given.
std::vector<NamedFile> sweepOutputs(const SweepOptions& o) {
    std::vector<NamedFile> outputs = measureOutputs(o.measure);
    if (!o.reportXlsx.empty()) outputs.push_back({"--report-xlsx", o.reportXlsx});
    if (!o.reportPdf.empty()) outputs.push_back({"--report-pdf", o.reportPdf});
    if (!o.thermostatLog.empty()) outputs.push_back({"--sim-thermostat-log", o.thermostatLog});
    return outputs;
}

// The first piece that does not convert makes the whole list nothing. Order and repeats are kept,
// so "30,25,30" gives 30, 25, 30. Because the comma separates the pieces, a decimal part must use
// the invariant format.
std::optional<std::vector<double>> parseSetPointList(const std::string& text) {
    std::vector<double> out;
    for (const std::string& part : split(text, ',')) {
        const auto v = parseDouble(part, NumberFormat::invariant());
        if (!v) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

// Each piece is one channel or a range first-last. "1,3,5-7" gives 1, 3, 5, 6, 7, and "3,1-3"
// gives 1, 2, 3 after the sort and deduplication below.
std::optional<std::vector<int>> parseChannelList(const std::string& text) {
    std::vector<int> out;
    for (const std::string& part : split(text, ',')) {
        const std::size_t dash = part.find('-');
        // Without a dash, substr(0, npos) is the whole piece, and last is the same value as first.
        const auto first = parseInteger(part.substr(0, dash));
        const auto last = dash == std::string::npos ? first : parseInteger(part.substr(dash + 1));
        // Only first >= 1 and last <= 10 are tested, but together with first <= last this bounds
        // every channel to 1..10, so the loop expands at most ten values.
        if (!first || !last || *first < 1 || *last > 10 || *first > *last) return std::nullopt;
        for (long long ch = *first; ch <= *last; ++ch) out.push_back(static_cast<int>(ch));
    }
    std::sort(out.begin(), out.end());
    // Overlapping pieces would add a channel twice; unique on the sorted list keeps one of each.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// A sweep option consumes its value with ++i. A later repeat of an option overwrites the earlier
// one, and fields whose options are absent keep their defaults.
bool parseSweepArgs(const Args& args, SweepOptions& o) {
    Args shared;  // for the measure parser
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that is the last argument has no value, so it falls through to shared and the
        // measure parser reports it.
        const bool hasValue = i + 1 < args.size();
        // An empty file name is refused here, because it would otherwise read as the option not
        // being given: sweepOutputs and the simulated thermostat's log skip empty paths.
        if (hasValue && args[i + 1].empty() && (a == "--report-xlsx" || a == "--report-pdf" || a == "--sim-thermostat-log")) {
            std::fprintf(stderr, "zmeter-cli sweep: %s names no file\n", a.c_str());
            return false;
        }
        if (a == "--setpoints" && hasValue) {
            const auto list = parseSetPointList(args[++i]);
            if (!list) return fail("bad set-point list", args[i]);
            o.setPoints = *list;
        } else if (a == "--stabilization" && hasValue) {
            const auto v = parseInteger(args[++i]);
            // The range is 0 to 1000 s inclusive. Without the option, stabilizationS stays unset,
            // so the stabilization time is left to the settings.
            if (!v || *v < kStabilizationMin || *v > kStabilizationMax) return fail("bad stabilization time", args[i]);
            o.stabilizationS = static_cast<int>(*v);
        } else if (a == "--report-xlsx" && hasValue) {
            o.reportXlsx = args[++i];
        } else if (a == "--report-pdf" && hasValue) {
            o.reportPdf = args[++i];
        } else if (a == "--format" && hasValue) {
            o.format = args[++i];
            // The format is stored before it is checked, so the message can quote it.
            if (o.format != "text" && o.format != "json") return fail("bad format", o.format);
        } else if (a == "--simulate-modules" && hasValue) {
            const auto list = parseChannelList(args[++i]);
            if (!list) return fail("bad channel list", args[i]);
            o.simulatedModules = *list;
        } else if (a == "--sim-local-mode") {
            o.simulatedLocalMode = true;
        } else if (a == "--sim-thermostat-log" && hasValue) {
            o.thermostatLog = args[++i];
        } else if (a == "--approach-timeout" && hasValue) {
            const auto v = parseInteger(args[++i]);
            if (!v || *v < kApproachTimeoutMin || *v > kApproachTimeoutMax) return fail("bad approach time-out", args[i]);
            o.approachTimeout = std::chrono::seconds(*v);
        } else if (a == "--sim-thermostat-fault" && hasValue) {
            const auto bits = parseHexWord(args[++i]);
            if (!bits) return fail("bad fault bits", args[i]);
            o.thermostatFaults.faultBits = *bits;
        } else if ((a == "--sim-thermostat-fault-after" || a == "--sim-thermostat-unplug-after" ||
                    a == "--sim-thermostat-held-below") &&
                   hasValue) {
            const auto v = parseDouble(args[++i], NumberFormat::invariant());
            // Written as !(*v >= 0) so that NaN fails too; a test of *v < 0 would let it through.
            if (!v || !(*v >= 0) || *v > 1e6) return fail("bad value", args[i]);
            if (a == "--sim-thermostat-fault-after") o.thermostatFaults.faultAfterS = *v;
            else if (a == "--sim-thermostat-unplug-after") o.thermostatFaults.unplugAfterS = *v;
            else o.thermostatFaults.heldBelowK = *v;
        } else if (a == "--sim-thermostat-refuse") {
            o.thermostatFaults.refusesSetPoints = true;
        } else if (a == "--heater" || a == "--resistance-only" || a == "--dump-samples") {
            return fail("not an option of sweep", a);
        } else {
            // Unknown arguments keep their order, so a measure option is still followed by its
            // value.
            shared.push_back(a);
        }
    }
    // This runs after the loop, so the sweep's own errors are reported first. It also sets
    // devices.simulate, which the next check reads.
    if (!parseMeasureArgs(shared, o.measure, "sweep")) return false;
    // Every simulated-thermostat option, including any fault that SimulatedThermostatFaults::any()
    // sees, needs --simulate.
    if ((!o.simulatedModules.empty() || o.simulatedLocalMode || !o.thermostatLog.empty() ||
         o.thermostatFaults.any()) &&
        !o.measure.devices.simulate) {
        std::fprintf(stderr, "zmeter-cli sweep: --simulate-modules and the --sim-... options need --simulate\n");
        return false;
    }
    // This only checks that a folder is given; whether the folder holds set points is not tested
    // here.
    if (o.setPoints.empty() && o.measure.userFolder.empty()) {
        std::fprintf(stderr, "zmeter-cli sweep: give --setpoints or a --user-folder with set points\n");
        return false;
    }
    return true;
}

}  // namespace zm::cli
