/*
 * Names the six fault bits of a status word from its own local table, in ascending bit order,
 * joined by "; ". The result is "none" when none is set. faultDescription puts the word in four
 * upper-case hexadecimal digits in front of those names.
 */
#include "thermostat/StatusFaults.h"

#include <cstdio>

namespace zm {

std::string faultNames(std::uint16_t statusWord) {
    struct Bit {
        std::uint16_t mask;
        const char* text;
    };
    static const Bit kBits[] = {{0x01, "heatsink temperature is more allowable"},
                                {0x02, "temperature out of limits"},
                                {0x04, "Trying to run on an impermissible temperature"},
                                {0x08, "fault"},
                                {0x10, "error ADC"},
                                {0x20, "Error DC/DC"}};
    std::string text;
    for (const auto& b : kBits)
        if (statusWord & b.mask) text += (text.empty() ? "" : "; ") + std::string(b.text);
    return text.empty() ? "none" : text;
}

std::string faultDescription(std::uint16_t statusWord) {
    char word[16];
    std::snprintf(word, sizeof word, "0x%04X", static_cast<unsigned>(statusWord));
    return std::string("fault ") + word + ": " + faultNames(statusWord);
}

}  // namespace zm
