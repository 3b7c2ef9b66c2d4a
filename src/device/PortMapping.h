#pragma once
// An explicit "this description is on that serial port" from the command
// line or the settings, for instruments reached through a plain tty (a
// USB-serial bridge without FTDI strings, or a pseudo-terminal).
#include <optional>
#include <string>
#include <string_view>

namespace zm::device {

struct PortMapping {
    std::string description;
    std::string path;
    bool operator==(const PortMapping&) const = default;
};

// "DESCRIPTION=PATH", split at the first "=" (descriptions hold none).
// Both parts must be non-empty.
std::optional<PortMapping> parsePortMapping(std::string_view text);

}  // namespace zm::device
