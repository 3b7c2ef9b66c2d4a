#include "device/PortMapping.h"

namespace zm::device {

std::optional<PortMapping> parsePortMapping(std::string_view text) {
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const auto description = text.substr(0, equals);
    const auto path = text.substr(equals + 1);
    if (description.empty() || path.empty()) return std::nullopt;
    return PortMapping{std::string(description), std::string(path)};
}

}  // namespace zm::device
