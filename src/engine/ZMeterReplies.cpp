/*
 * Splits reply text into blank-separated tokens with takeToken and converts them with parseDouble
 * in the given number format. The identity keeps the last word, and the value reply drops blanks
 * and brackets. The channel reply fills in each channel's resistance and presence.
 */
#include "engine/ZMeterReplies.h"

namespace zm {

std::string_view takeToken(std::string_view& text) {
    const std::size_t blank = text.find(' ');
    const std::string_view token = text.substr(0, blank);
    // With no blank left the view is emptied, so later calls return empty tokens; "a b" yields
    // "a", then "b".
    text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
    return token;
}

std::string parseIdentityReply(std::string_view reply) {
    const std::size_t lastBlank = reply.rfind(' ');
    if (lastBlank != std::string_view::npos) reply.remove_prefix(lastBlank + 1);
    return std::string(reply.substr(0, kIdentityMaxLength));
}

std::optional<double> parseValueReply(std::string_view reply, const NumberFormat& nf) {
    std::string text;
    for (const char c : reply)
        if (c != ' ') text += c;
    // Only the first "[" is removed, and everything from the first "]" on is cut: "[ 23.4 ]"
    // becomes "[23.4]", then "23.4]", then "23.4".
    if (const std::size_t open = text.find('['); open != std::string::npos) text.erase(open, 1);
    if (const std::size_t close = text.find(']'); close != std::string::npos) text.erase(close);
    return parseDouble(text, nf);
}

bool parseChannelValuesReply(std::string_view reply, const NumberFormat& nf, std::array<double, kChannelCount>& ohms,
                             std::array<bool, kChannelCount>& present) {
    // Skip the "[" and the blank after it. A reply without "[" is taken
    // as it stands; its tokens then convert or fail on their own.
    if (const std::size_t open = reply.find('['); open != std::string_view::npos)
        reply.remove_prefix(std::min(open + 2, reply.size()));
    if (const std::size_t close = reply.find(']'); close != std::string_view::npos) reply = reply.substr(0, close);
    for (int ch = 0; ch < kChannelCount; ++ch) {
        const auto value = parseDouble(takeToken(reply), nf);
        // Channels before the failing token keep their new values.
        if (!value) return false;
        ohms[ch] = *value;
        present[ch] = channelPresent(*value);
    }
    return true;
}

}  // namespace zm
