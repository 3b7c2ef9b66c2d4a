/*
 * Maps an instrument description to an open TtyDevice. An explicit port mapping in the config
 * wins. Otherwise the ttyUSB entries of the sysfs tty class are tried in numeric order: each one's
 * resolved device link is walked upward to the first product file, and that file's first line is
 * compared with the description.
 */
#include "device/tty/TtyBackend.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "device/tty/TtyDevice.h"

namespace zm::device {

namespace {

namespace fs = std::filesystem;

// From the port's device node up to the USB device is three levels
// (port, interface, device); a little slack for hubs of other drivers.
constexpr int kMaxLevelsUp = 6;

// ttyUSB2 before ttyUSB10.
bool byNumber(const std::string& a, const std::string& b) {
    // Length is compared first, because after the shared prefix a shorter name has fewer digits;
    // plain text order only breaks ties.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

std::vector<std::string> usbTtyNames(const fs::path& classDir) {
    std::vector<std::string> names;
    std::error_code ec;
    // A missing class directory yields no entries rather than an exception, so the search then
    // finds nothing.
    for (const auto& entry : fs::directory_iterator(classDir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("ttyUSB")) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), byNumber);
    return names;
}

std::optional<std::string> readFirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    // An unopenable or empty file gives nullopt, which never equals a description.
    if (!in || !std::getline(in, line)) return std::nullopt;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

// The product string of the USB device above a tty's device directory.
std::optional<std::string> productAbove(const fs::path& ttyDir) {
    std::error_code ec;
    fs::path dir = fs::canonical(ttyDir / "device", ec);
    if (ec) return std::nullopt;
    for (int level = 0; level < kMaxLevelsUp && dir.has_relative_path(); ++level, dir = dir.parent_path()) {
        // The first product file found decides, even when it cannot be read; the walk also stops
        // at the filesystem root.
        if (fs::exists(dir / "product", ec)) return readFirstLine(dir / "product");
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> TtyBackend::findByProduct(const std::string& description) const {
    const fs::path classDir = fs::path(config_.sysfsRoot) / "class" / "tty";
    for (const auto& name : usbTtyNames(classDir)) {
        if (productAbove(classDir / name) == description) return name;
    }
    return std::nullopt;
}

Status TtyBackend::openByDescription(const std::string& description, std::unique_ptr<Device>& device) {
    const auto mapped = std::find_if(config_.ports.begin(), config_.ports.end(),
                                     [&](const PortMapping& m) { return m.description == description; });
    // A mapped path is opened as is, and its failure is returned without falling back to the
    // product search.
    if (mapped != config_.ports.end()) return TtyDevice::open(mapped->path, device);
    const auto name = findByProduct(description);
    if (!name) return Status::DeviceNotFound;
    return TtyDevice::open((fs::path(config_.devRoot) / *name).string(), device);
}

}  // namespace zm::device
