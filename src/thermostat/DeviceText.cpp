/*
 * Escapes device bytes into printable ASCII text, one input byte at a time. For example, byte 0xC3
 * splits into 0xC3 >> 4 = 12 and 0xC3 & 0x0F = 3, giving "\xC3".
 */
#include "thermostat/DeviceText.h"

namespace zm {

std::string escapeDeviceText(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // Taken as unsigned so bytes from 0x80 up compare above 0x7F and index kHex within its 16
        // digits.
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
        case '\\': out += "\\\\"; continue;
        case '\r': out += "\\r"; continue;
        case '\n': out += "\\n"; continue;
        case '\t': out += "\\t"; continue;
        default: break;
        }
        if (b >= 0x20 && b < 0x7F) {
            out.push_back(c);
        } else {
            out += "\\x";
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0x0F]);
        }
    }
    return out;
}

}  // namespace zm
