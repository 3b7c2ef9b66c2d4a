#pragma once
// Text as a JSON string for the command-line output.
#include <string>
#include <string_view>

namespace zm::cli {

// In double quotes, with quotes and backslashes escaped and control
// characters as \u00XX; other bytes (UTF-8 included) as they are.
std::string jsonText(std::string_view s);

}  // namespace zm::cli
