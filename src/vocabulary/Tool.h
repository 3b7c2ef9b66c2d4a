#pragma once
// The additional tool on the fixture's auxiliary output. The values are the
// ones stored as `ActiveTool`.
#include <optional>

namespace zm {

enum class Tool : int { None = 0, Heater = 1, Fan = 2 };

// The tool a stored number names, or nothing for a number outside the list.
constexpr std::optional<Tool> toolFromCode(int code) {
    if (code < static_cast<int>(Tool::None) || code > static_cast<int>(Tool::Fan)) return std::nullopt;
    return static_cast<Tool>(code);
}
// The number stored for a tool.
constexpr int toolCode(Tool tool) { return static_cast<int>(tool); }

}  // namespace zm
