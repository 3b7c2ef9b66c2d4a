// Reply lines and block bodies from the Z-meter are untrusted text: every
// parser must take any bytes without crashing, and a channel is only ever
// present with a resistance inside its window.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/ZMeterLink.h"
#include "engine/ZMeterReplies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const zm::NumberFormat formats[] = {zm::NumberFormat::invariant(), zm::NumberFormat{',', '.'}};
    for (const auto& nf : formats) {
        if (zm::parseIdentityReply(text).size() > zm::kIdentityMaxLength) std::abort();
        (void)zm::parseValueReply(text, nf);
        std::array<double, zm::kChannelCount> ohms{};
        std::array<bool, zm::kChannelCount> present{};
        zm::parseChannelValuesReply(text, nf, ohms, present);
        for (int ch = 0; ch < zm::kChannelCount; ++ch)
            if (present[ch] && !zm::channelPresent(ohms[ch])) std::abort();
        zm::BlockValues values{};
        zm::parseBlockTokens(text, nf, values);
    }
    return 0;
}
