#pragma once
// FTDI chips through libftdi1, found by their USB description string the
// way FT_OpenEx finds them. Trouble reaching USB at all (no libusb, no
// device) is "device not found": the program then tries the next way in,
// and without one shows the instrument as absent. A chip whose USB node this
// user may not open is "access denied" when it is the one described, or
// when its product string cannot be told without opening it.
#include <optional>
#include <string>

#include "device/Device.h"

namespace zm::device {

class FtdiBackend final : public Backend {
public:
    const char* name() const override { return "libftdi1"; }
    Status openByDescription(const std::string& description, std::unique_ptr<Device>& device) override;
};

// The answer for a chip that refused to open for lack of permission, by the
// product string the system lists for it (none when it could not be read):
// AccessDenied when it may be the described device, else DeviceNotFound.
Status deniedChipStatus(const std::optional<std::string>& product, const std::string& description);

}  // namespace zm::device
