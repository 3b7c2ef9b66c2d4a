#pragma once
// Instruments on Linux ttys: a description mapped to an explicit path opens
// that path; otherwise the backend looks for the ttyUSBn whose USB device
// reports the description as its product string (what ftdi_sio exposes).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/Device.h"
#include "device/PortMapping.h"

namespace zm::device {

struct TtyConfig {
    std::vector<PortMapping> ports;
    std::string sysfsRoot = "/sys";  // tests point these at a fake tree
    std::string devRoot = "/dev";
};

class TtyBackend final : public Backend {
public:
    explicit TtyBackend(TtyConfig config = {}) : config_(std::move(config)) {}

    const char* name() const override { return "tty"; }
    Status openByDescription(const std::string& description, std::unique_ptr<Device>& device) override;

    // The tty name ("ttyUSB0") whose USB product string equals
    // `description`, the lowest-numbered one when several do.
    std::optional<std::string> findByProduct(const std::string& description) const;

private:
    TtyConfig config_;
};

}  // namespace zm::device
