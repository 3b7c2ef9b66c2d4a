#include "device/ftdi/FtdiBackend.h"

#include <ftdi.h>
#include <libusb.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "device/ftdi/FtdiDevice.h"

namespace zm::device {

namespace {

constexpr int kMaxStringLength = 128;

// D2XX names the channels of multi-channel chips "<product> A", "<product> B"
// and so on; a plain product string means the first (or only) channel.
std::optional<ftdi_interface> channelFor(const std::string& product, const std::string& description) {
    if (description == product) return INTERFACE_ANY;
    if (description.size() != product.size() + 2 || !description.starts_with(product) ||
        description[product.size()] != ' ')
        return std::nullopt;
    switch (description.back()) {
        case 'A': return INTERFACE_A;
        case 'B': return INTERFACE_B;
        case 'C': return INTERFACE_C;
        case 'D': return INTERFACE_D;
        default: return std::nullopt;
    }
}

struct ContextDeleter {
    void operator()(ftdi_context* context) const { ftdi_free(context); }
};
using Context = std::unique_ptr<ftdi_context, ContextDeleter>;

struct ListDeleter {
    void operator()(ftdi_device_list* list) const { ftdi_list_free(&list); }
};
using DeviceList = std::unique_ptr<ftdi_device_list, ListDeleter>;

constexpr int kClaimFailed = -5;

// Tries to open `dev` on `channel`; the context stays usable for the next
// candidate when this fails.
// Ok, DeviceBusy when another program has claimed the interface
// (libftdi's -5, "unable to claim usb device"), else DeviceNotOpened.
Status openOn(ftdi_context* context, libusb_device* dev, ftdi_interface channel) {
    if (ftdi_set_interface(context, channel) < 0) return Status::DeviceNotOpened;
    // Unbinds ftdi_sio while we hold the chip, and binds it again on close.
    context->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
    const int r = ftdi_usb_open_dev(context, dev);
    if (r == 0) return Status::Ok;
    return r == kClaimFailed ? Status::DeviceBusy : Status::DeviceNotOpened;
}

// The product string the kernel lists for a USB device in sysfs, readable
// without permission on the device node: /sys/bus/usb/devices/BUS-P1.P2...
std::optional<std::string> sysfsProduct(libusb_device* dev) {
    std::uint8_t ports[8] = {};
    const int depth = libusb_get_port_numbers(dev, ports, sizeof ports);
    if (depth <= 0) return std::nullopt;
    std::string name = std::to_string(libusb_get_bus_number(dev)) + "-";
    for (int i = 0; i < depth; ++i) name += (i ? "." : "") + std::to_string(ports[i]);
    std::ifstream in("/sys/bus/usb/devices/" + name + "/product");
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

// libftdi reports a failed libusb_open without its reason: open the chip
// once more to learn it. Only a refusal for lack of permission counts; a chip
// that opens now (it has no readable strings) or went away is not ours.
Status unreadableChipStatus(libusb_device* dev, const std::string& description) {
    libusb_device_handle* handle = nullptr;
    const int r = libusb_open(dev, &handle);
    if (r == 0) libusb_close(handle);
    if (r != LIBUSB_ERROR_ACCESS) return Status::DeviceNotFound;
    return deniedChipStatus(sysfsProduct(dev), description);
}

}  // namespace

Status deniedChipStatus(const std::optional<std::string>& product, const std::string& description) {
    if (!product || channelFor(*product, description)) return Status::AccessDenied;
    return Status::DeviceNotFound;
}

Status FtdiBackend::openByDescription(const std::string& description, std::unique_ptr<Device>& device) {
    Context context(ftdi_new());  // null when libusb cannot start
    if (!context) return Status::DeviceNotFound;

    ftdi_device_list* found = nullptr;
    // Vendor and product 0 list every known FTDI id (6001, 6010, 6011, 6014, 6015).
    const int count = ftdi_usb_find_all(context.get(), &found, 0, 0);
    DeviceList list(found);
    if (count <= 0) return Status::DeviceNotFound;

    Status result = Status::DeviceNotFound;
    for (ftdi_device_list* node = list.get(); node; node = node->next) {
        char product[kMaxStringLength] = {};
        // Fails without permission to open the USB node: skip that chip,
        // remembering when it may be the one wanted.
        if (ftdi_usb_get_strings2(context.get(), node->dev, nullptr, 0, product, sizeof product, nullptr, 0) < 0) {
            result = moreTelling(result, unreadableChipStatus(node->dev, description));
            continue;
        }
        const auto channel = channelFor(product, description);
        if (!channel) continue;
        if (const Status opened = openOn(context.get(), node->dev, *channel); !ok(opened)) {
            result = moreTelling(result, opened);  // there, but not ours
            continue;
        }
        device = std::make_unique<FtdiDevice>(context.release());
        return Status::Ok;
    }
    return result;
}

}  // namespace zm::device
