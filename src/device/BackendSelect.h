#pragma once
// Which backend opens which instrument. The program builds one routing
// backend from its options and hands it down; nothing above this layer
// knows whether it talks to libftdi1, a tty port or a simulated instrument.
//
// Per description, in this order:
//   1. an explicit port mapping "DESCRIPTION=PATH" opens that tty path (and
//      only that: a failure there is the answer);
//   2. when simulating, the simulated backend (real hardware is left alone);
//   3. otherwise libftdi1, and when it cannot open the device the tty port
//      whose USB product string equals the description (ftdi_sio bound).
#include <memory>
#include <string>
#include <vector>

#include "device/Device.h"
#include "device/PortMapping.h"

namespace zm::device {

struct DeviceOptions {
    bool simulate = false;
    std::vector<PortMapping> ports;
};

// The backends a router chooses among; any may be null (then skipped).
struct Routes {
    std::vector<PortMapping> ports;
    std::shared_ptr<Backend> simulated;  // set only when simulating
    std::shared_ptr<Backend> usb;        // libftdi1
    std::shared_ptr<Backend> tty;        // mapped paths and the sysfs lookup
};

class RoutingBackend final : public Backend {
public:
    explicit RoutingBackend(Routes routes) : routes_(std::move(routes)) {}

    const char* name() const override { return "routing"; }
    Status openByDescription(const std::string& description, std::unique_ptr<Device>& device) override;

private:
    bool isMapped(const std::string& description) const;

    Routes routes_;
};

// The backend the program uses. With `options.simulate` set, `simulated`
// (holding the instrument models) answers every description not mapped to a
// port; without one, nothing is found.
std::unique_ptr<Backend> makeBackend(const DeviceOptions& options, std::shared_ptr<Backend> simulated = {});

}  // namespace zm::device
