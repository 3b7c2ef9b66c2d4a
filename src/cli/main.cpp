// zmeter-cli: headless measuring and thermostat tool.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/Commands.h"

namespace {

// One table row per command. `run` receives the arguments after the command name, `usage` serves
// its --help, and `summary` feeds the general usage.
struct Subcommand {
    const char* name;
    int (*run)(const zm::cli::Args&);
    void (*usage)(std::FILE*);
    const char* summary;
};

const Subcommand kSubcommands[] = {
    {"probe", zm::cli::runProbe, zm::cli::probeUsage, "open the Z-meter and print its identity"},
    {"measure", zm::cli::runMeasure, zm::cli::measureUsage, "run a measurement and print the results"},
    {"history", zm::cli::runHistory, zm::cli::historyUsage, "statistics and CSV export of a history file"},
    {"thermostat", zm::cli::runThermostat, zm::cli::thermostatUsage, "status, set point and stop of the thermostat"},
    {"sweep", zm::cli::runSweep, zm::cli::sweepUsage, "measure at every thermostat set point, with reports"},
    {"results", zm::cli::runResults, zm::cli::resultsUsage, "find, count and export the modules measured before"},
};

void usage(std::FILE* out) {
    std::fprintf(out, "usage: zmeter-cli COMMAND [options]\n       zmeter-cli --version\n\ncommands:\n");
    // Pads names to 11 columns so the summaries line up.
    for (const auto& s : kSubcommands) std::fprintf(out, "  %-11s %s\n", s.name, s.summary);
    std::fprintf(out, "\n\"zmeter-cli COMMAND --help\" lists the options of a command.\n");
}

bool isHelp(const char* arg) { return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        usage(stderr);
        return 2;
    }
    // Only the first argument is checked here. A help flag after a command name is handled in the
    // loop below.
    if (isHelp(argv[1])) {
        usage(stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("zmeter-cli %s\n", ZM_VERSION);
        return 0;
    }
    // Drops the program and command names, so each command sees only its own arguments.
    const zm::cli::Args args(argv + 2, argv + argc);
    for (const auto& s : kSubcommands) {
        if (std::strcmp(argv[1], s.name) != 0) continue;
        // A help flag anywhere after the command wins over running it. "thermostat set --help"
        // prints the thermostat usage and exits 0.
        for (int i = 2; i < argc; ++i) {
            if (isHelp(argv[i])) {
                s.usage(stdout);
                return 0;
            }
        }
        return s.run(args);
    }
    // An unknown command prints the general usage to stderr and exits 2.
    usage(stderr);
    return 2;
}
