/*
 * Packs a two-bit verdict per channel into one word and prints it as hexadecimal for the
 * instrument.
 */
#include "limits/PassFailMask.h"

#include <cstdio>

namespace zm::limits {

namespace {
constexpr PassFailMask kChannelBits = 3;
int shiftOf(int channel) { return 2 * channel; }
}  // namespace

PassFailMask withVerdict(PassFailMask mask, int channel, Verdict verdict) {
    const int shift = shiftOf(channel);
    // Clearing both bits first lets a new verdict replace an earlier one. For example, channel 9
    // passed gives 1 << 18, which prints as "40000".
    mask &= ~(kChannelBits << shift);
    return mask | (static_cast<PassFailMask>(verdict) << shift);
}

Verdict verdictOf(PassFailMask mask, int channel) {
    return static_cast<Verdict>((mask >> shiftOf(channel)) & kChannelBits);
}

std::string maskText(PassFailMask mask) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%05X", static_cast<unsigned>(mask));
    return buffer;
}

}  // namespace zm::limits
