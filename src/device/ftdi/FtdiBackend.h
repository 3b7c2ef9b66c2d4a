#pragma once
// FTDI chips through libftdi1, found by their USB description string the
// way FT_OpenEx finds them. Any trouble reaching USB at all (no libusb, no
// permission, no device) is "device not found": the program then tries the
// next way in, and without one shows the instrument as absent.
#include "device/Device.h"

namespace zm::device {

class FtdiBackend final : public Backend {
public:
    const char* name() const override { return "libftdi1"; }
    Status openByDescription(const std::string& description, std::unique_ptr<Device>& device) override;
};

}  // namespace zm::device
