#pragma once
// A thermostat status word as the operator types it: one to four
// hexadecimal digits, without "0x".
#include <cstdint>
#include <optional>
#include <string>

namespace zm::cli {

inline std::optional<std::uint16_t> parseHexWord(const std::string& text) {
    if (text.empty() || text.size() > 4) return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<std::uint16_t>(value);
}

}  // namespace zm::cli
