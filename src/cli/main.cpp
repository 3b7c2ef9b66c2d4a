// zmeter-cli: headless measuring and thermostat tool.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/Commands.h"

namespace {

struct Subcommand {
    const char* name;
    int (*run)(const zm::cli::Args&);
    const char* summary;
};

const Subcommand kSubcommands[] = {
    {"probe", zm::cli::runProbe, "open the Z-meter and print its identity"},
    {"measure", zm::cli::runMeasure, "run a measurement and print the results"},
    {"history", zm::cli::runHistory, "statistics and CSV export of a history file"},
    {"thermostat", zm::cli::runThermostat, "status, set point and stop of the thermostat"},
};

void usage() {
    std::fprintf(stderr, "usage: zmeter-cli COMMAND [options]\n\ncommands:\n");
    for (const auto& s : kSubcommands) std::fprintf(stderr, "  %-11s %s\n", s.name, s.summary);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        usage();
        return 2;
    }
    const zm::cli::Args args(argv + 2, argv + argc);
    for (const auto& s : kSubcommands)
        if (std::strcmp(argv[1], s.name) == 0) return s.run(args);
    usage();
    return 2;
}
