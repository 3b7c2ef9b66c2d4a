#pragma once
// Parsers of the Z-meter's reply lines and sample blocks. The texts come
// from the link with every "." already turned into the number format's
// decimal separator, so they convert with that same format.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/NumberFormat.h"
#include "vocabulary/ChannelResult.h"

namespace zm {

inline constexpr std::size_t kIdentityMaxLength = 23;
// A channel holds a module when its resistance lies in (0.02, 100] Ohm.
inline constexpr double kPresentMinOhm = 0.02;
inline constexpr double kPresentMaxOhm = 100.0;

inline bool channelPresent(double ohm) { return ohm > kPresentMinOhm && ohm <= kPresentMaxOhm; }

// "id": the last blank-separated word, at most 23 characters.
std::string parseIdentityReply(std::string_view reply);

// "gt": "[ 23.4 ]" -> 23.4. Blanks anywhere are ignored; text before the
// "[" is not, so it makes the conversion fail.
std::optional<double> parseValueReply(std::string_view reply, const NumberFormat& nf);

// "gr": "[ r1 r2 ... r10 ]". Stores each channel's resistance and presence
// in order; stops at the first token that does not convert and returns
// false, leaving that channel and the later ones as they were.
bool parseChannelValuesReply(std::string_view reply, const NumberFormat& nf, std::array<double, kChannelCount>& ohms,
                             std::array<bool, kChannelCount>& present);

// Removes and returns the text before the first blank, and that blank. With
// no blank left the whole rest is the token.
std::string_view takeToken(std::string_view& text);

// A block's body "U1 Ua1 ... U10 Ua10 }...": `count` tokens in order; a
// token that does not convert gives 0.0.
template <std::size_t N>
void parseBlockTokens(std::string_view text, const NumberFormat& nf, std::array<double, N>& values) {
    for (double& v : values) v = parseDouble(takeToken(text), nf).value_or(0.0);
}

// The body of a block, the text between "{" and "}": true when it holds
// exactly N values, which then fill `values` in order (a token that does
// not convert gives 0.0). Runs of blanks separate like one. With a value
// missing or one too many, every later channel would take its neighbour's
// value, so such a body is refused whole and `values` is left unspecified.
template <std::size_t N>
bool parseBlockBody(std::string_view body, const NumberFormat& nf, std::array<double, N>& values) {
    std::size_t count = 0;
    while (!body.empty()) {
        const std::string_view token = takeToken(body);
        if (token.empty()) continue;
        if (count == N) return false;
        values[count++] = parseDouble(token, nf).value_or(0.0);
    }
    return count == N;
}

}  // namespace zm
