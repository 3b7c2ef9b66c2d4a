/*
 * Escapes text for JSON output byte by byte, passing bytes from 0x20 up unchanged.
 */
#include "cli/JsonText.h"

#include <cstdio>

namespace zm::cli {

std::string jsonText(std::string_view s) {
    std::string out = "\"";
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace zm::cli
