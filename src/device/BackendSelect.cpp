/*
 * makeBackend fills the routes once: a tty backend always, plus either the simulated or the
 * libftdi1 backend. RoutingBackend::openByDescription then tries these per description. It reports
 * the result of a mapped path as it is, or else the more telling of the two hardware failures.
 */
#include "device/BackendSelect.h"

#include <algorithm>

#include "device/ftdi/FtdiBackend.h"
#include "device/sim/SimulatedBackend.h"
#include "device/tty/TtyBackend.h"

namespace zm::device {

namespace {

Status tryOpen(const std::shared_ptr<Backend>& backend, const std::string& description,
               std::unique_ptr<Device>& device) {
    // A null route counts as DeviceNotFound, which moreTelling ranks last.
    return backend ? backend->openByDescription(description, device) : Status::DeviceNotFound;
}

}  // namespace

bool RoutingBackend::isMapped(const std::string& description) const {
    return std::any_of(routes_.ports.begin(), routes_.ports.end(),
                       [&](const PortMapping& m) { return m.description == description; });
}

Status RoutingBackend::openByDescription(const std::string& description, std::unique_ptr<Device>& device) {
    if (isMapped(description)) return tryOpen(routes_.tty, description, device);
    // Mapped descriptions were handled above, so the simulator answers everything else, and its
    // answer stands even when it fails.
    if (routes_.simulated) return routes_.simulated->openByDescription(description, device);

    const Status usb = tryOpen(routes_.usb, description, device);
    if (ok(usb)) return usb;
    const Status tty = tryOpen(routes_.tty, description, device);
    if (ok(tty)) return tty;
    // "Access denied" says more than "busy", which says more than "not found".
    return moreTelling(usb, tty);
}

std::unique_ptr<Backend> makeBackend(const DeviceOptions& options, std::shared_ptr<Backend> simulated) {
    Routes routes;
    routes.ports = options.ports;
    routes.tty = std::make_shared<TtyBackend>(TtyConfig{options.ports});
    if (options.simulate)
        routes.simulated = simulated ? std::move(simulated) : std::make_shared<SimulatedBackend>();
    else
        routes.usb = std::make_shared<FtdiBackend>();
    return std::make_unique<RoutingBackend>(std::move(routes));
}

}  // namespace zm::device
