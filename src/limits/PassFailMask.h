#pragma once
// The pass/fail mask: two bits per channel (channel index 0..9 uses bits
// 2i and 2i + 1), 1 = passed, 2 = failed, 0 = not judged. The same value
// drives the instrument's lamps and the marking of the results grid.
#include <cstdint>
#include <string>

namespace zm::limits {

using PassFailMask = std::uint32_t;

enum class Verdict : std::uint32_t { NotJudged = 0, Passed = 1, Failed = 2 };

PassFailMask withVerdict(PassFailMask mask, int channel, Verdict verdict);
Verdict verdictOf(PassFailMask mask, int channel);
inline bool hasFailed(PassFailMask mask, int channel) { return verdictOf(mask, channel) == Verdict::Failed; }

// At least five upper-case hexadecimal digits with leading zeros.
std::string maskText(PassFailMask mask);

}  // namespace zm::limits
