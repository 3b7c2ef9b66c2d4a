/*
 * Builds the texts for status and error bits from the header's tables.
 */
#include "thermostat/StatusBits.h"

#include <cstdio>

namespace zm {
namespace {

const char* textOf(std::uint16_t mask) {
    // Returns the first table entry with the exact mask; null when it has no text.
    for (const StatusBit& b : kStatusBits)
        if (b.mask == mask) return b.text;
    return nullptr;
}

}  // namespace

std::string faultTexts(std::uint16_t statusWord) {
    std::string text;
    for (const FaultTextStep& step : kFaultTextOrder) {
        if ((statusWord & step.mask) == 0) continue;
        // A set set-point-reached bit empties the texts from 0x01 and 0x02 before it. The texts of
        // 0x20, 0x10 and 0x04 after it are still added.
        if (step.clears) text.clear();
        else if (const char* t = textOf(step.mask)) text += std::string(t) + "\n\r";
    }
    return text;
}

std::string faultNames(std::uint16_t statusWord) {
    std::string text;
    for (const StatusBit& b : kStatusBits)
        if (b.endsRun && b.name && (statusWord & b.mask)) text += (text.empty() ? "" : "; ") + std::string(b.name);
    return text.empty() ? "none" : text;
}

std::string faultDescription(std::uint16_t statusWord) {
    char word[16];
    std::snprintf(word, sizeof word, "0x%04X", static_cast<unsigned>(statusWord));
    return std::string("fault ") + word + ": " + faultNames(statusWord);
}

std::string errorNames(std::uint8_t bits) {
    std::string text;
    for (std::size_t bit = 0; bit < kErrorBitNames.size(); ++bit)
        if (bits & (1u << bit)) text += kErrorBitNames[bit];
    return text;
}

}  // namespace zm
