#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "device/Device.h"
#include "device/ftdi/FtdiBackend.h"

namespace zm::device {
namespace {

TEST(MoreTelling, PrefersNoPermissionThenBusyThenOtherFaultsOverNotFound) {
    const struct {
        Status a, b, expected;
    } cases[] = {
        {Status::DeviceNotFound, Status::AccessDenied, Status::AccessDenied},
        {Status::AccessDenied, Status::DeviceNotFound, Status::AccessDenied},
        {Status::DeviceNotOpened, Status::AccessDenied, Status::AccessDenied},
        {Status::AccessDenied, Status::DeviceNotOpened, Status::AccessDenied},
        {Status::DeviceNotFound, Status::DeviceNotOpened, Status::DeviceNotOpened},
        {Status::IoError, Status::DeviceNotOpened, Status::DeviceNotOpened},
        {Status::DeviceNotFound, Status::IoError, Status::IoError},
        {Status::IoError, Status::DeviceNotFound, Status::IoError},
        {Status::DeviceNotFound, Status::DeviceNotFound, Status::DeviceNotFound},
        {Status::AccessDenied, Status::Ok, Status::Ok},
        {Status::DeviceNotOpened, Status::DeviceBusy, Status::DeviceBusy},
        {Status::DeviceBusy, Status::DeviceNotFound, Status::DeviceBusy},
        {Status::DeviceBusy, Status::AccessDenied, Status::AccessDenied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(statusText(c.a)) + " / " + statusText(c.b));
        EXPECT_EQ(moreTelling(c.a, c.b), c.expected);
    }
}

TEST(StatusText, NamesTheRefusal) { EXPECT_STREQ(statusText(Status::AccessDenied), "access denied"); }

// A chip that refused to open: it counts only when it may be the one asked
// for, so another FTDI gadget on the bus without access never turns "not
// found" into "no permission".
TEST(DeniedChip, CountsWhenItMayBeTheDescribedDevice) {
    const std::string zmeter = "D-Udivu Model: KT5310";
    const struct {
        std::optional<std::string> product;
        std::string description;
        Status expected;
    } cases[] = {
        {zmeter, zmeter, Status::AccessDenied},
        {std::nullopt, zmeter, Status::AccessDenied},  // product unreadable: it may be ours
        {std::string("FT232R USB UART"), zmeter, Status::DeviceNotFound},
        {std::string("D-Udivu Model: KT5305"), zmeter, Status::DeviceNotFound},
        {std::string("Dual RS232"), "Dual RS232 B", Status::AccessDenied},  // a channel of a two-port chip
        {std::string("Dual RS232"), "Dual RS232 X", Status::DeviceNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product.value_or("(unreadable)") + " for " + c.description);
        EXPECT_EQ(deniedChipStatus(c.product, c.description), c.expected);
    }
}

}  // namespace
}  // namespace zm::device
