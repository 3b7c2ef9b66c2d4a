// zmeter-cli probe: opens the Z-meter the way the program does at start
// and prints its identity, or why it could not (absent, or no permission to
// open it). Only "id" follows the presence test: a probe must not switch the
// fixture's auxiliary output.
#include <cstdio>
#include <memory>
#include <string>

#include "cli/Commands.h"
#include "common/NumberFormat.h"
#include "device/BackendSelect.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/ZMeterSimulator.h"
#include "engine/ZMeterLink.h"

namespace zm::cli {

void probeUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: zmeter-cli probe [--simulate] [--port \"DESCRIPTION=PATH\"]...\n"
                 "  --simulate  talk to a simulated Z-meter instead of the hardware\n"
                 "  --port      reach the instrument with that description on a tty path\n");
}

namespace {

// Fills `options` from the arguments; false on anything unknown.
bool parseProbeArgs(const Args& args, device::DeviceOptions& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--simulate") {
            options.simulate = true;
        } else if (args[i] == "--port" && i + 1 < args.size()) {
            const auto mapping = device::parsePortMapping(args[++i]);
            if (!mapping) {
                std::fprintf(stderr, "zmeter-cli probe: bad port mapping \"%s\"\n", args[i].c_str());
                return false;
            }
            options.ports.push_back(*mapping);
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int runProbe(const Args& args) {
    device::DeviceOptions options;
    if (!parseProbeArgs(args, options)) {
        probeUsage(stderr);
        return 2;
    }
    std::shared_ptr<device::SimulatedBackend> simulated;
    if (options.simulate) {
        simulated = std::make_shared<device::SimulatedBackend>();
        simulated->attach(std::make_shared<device::ZMeterSimulator>());
    }
    const auto backend = device::makeBackend(options, simulated);

    ZMeterLink link(*backend, NumberFormat::fromCurrentLocale());
    if (!link.open()) {
        std::printf("%s\n", openFailureText(link.lastStatus()).c_str());
        return 1;
    }
    link.sendCommand("id");
    std::printf("Device: %s found\n", link.identity().c_str());
    return 0;
}

}  // namespace zm::cli
