#include "app/main/CommandLine.h"

#include "device/sim/SimulatedBackend.h"
#include "device/sim/ZMeterSimulator.h"

namespace zm::app {

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine result;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--simulate")) {
            result.device.simulate = true;
        } else if (arg == QLatin1String("--port") && i + 1 < arguments.size()) {
            const auto mapping = device::parsePortMapping(arguments[++i].toStdString());
            if (!mapping) {
                result.error = "--port wants \"DESCRIPTION=PATH\", got \"" + arguments[i].toStdString() + "\"";
                return result;
            }
            result.device.ports.push_back(*mapping);
        } else if (arg.startsWith(QLatin1String("-"))) {
            result.error = "unknown option " + arg.toStdString();
            return result;
        }
    }
    return result;
}

std::shared_ptr<device::Backend> backendFor(const device::DeviceOptions& options) {
    std::shared_ptr<device::SimulatedBackend> simulated;
    if (options.simulate) {
        simulated = std::make_shared<device::SimulatedBackend>();
        simulated->attach(std::make_shared<device::ZMeterSimulator>());
    }
    return device::makeBackend(options, simulated);
}

}  // namespace zm::app
