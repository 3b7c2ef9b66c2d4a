/*
 * Feeds each reply parser literal text, with a point or a comma as the decimal separator. The
 * channel and block parsers write into arrays the caller owns, so the tests also check what those
 * arrays hold when parsing stops part way.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/ZMeterLink.h"
#include "engine/ZMeterReplies.h"

namespace zm {
namespace {

const NumberFormat kPoint = NumberFormat::invariant();
const NumberFormat kComma{',', '.'};

TEST(IdentityReply, KeepsTheLastWordUpTo23Characters) {
    const struct {
        const char* reply;
        const char* identity;
    } cases[] = {
        {"D-Udivu Z-meter KT5310.02", "KT5310.02"},
        {"KT5305", "KT5305"},
        {"a  b", "b"},
        {"trailing ", ""},
        {"x ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVW"},
    };
    // Only the text after the last blank counts, so a trailing blank gives an empty identity and a
    // 26-letter word is cut to its first 23 letters.
    for (const auto& c : cases) EXPECT_EQ(parseIdentityReply(c.reply), c.identity) << c.reply;
}

TEST(ValueReply, BracketsAndBlanksAreStripped) {
    const struct {
        const char* reply;
        NumberFormat nf;
        std::optional<double> value;
    } cases[] = {
        {"[ 21.5 ]", kPoint, 21.5},
        {"[23.4]", kPoint, 23.4},
        {"12.5", kPoint, 12.5},
        {"[ -3.25 ] rest", kPoint, -3.25},
        {"[ 2 1 . 5 ]", kPoint, 21.5},
        {"[ 21,5 ]", kComma, 21.5},            // "." already stored as the separator
        {"[ 21.5 ]", kComma, std::nullopt},
        {"T=[ 21.5 ]", kPoint, std::nullopt},  // text before "[" stays
        {"[ ]", kPoint, std::nullopt},
        {"[ 2x ]", kPoint, std::nullopt},
    };
    // Blanks anywhere are removed, so "[ 2 1 . 5 ]" reads 21.5. Text after "]" is ignored, but
    // text before "[" makes the reply unconvertible, as do empty brackets or a stray letter.
    for (const auto& c : cases) EXPECT_EQ(parseValueReply(c.reply, c.nf), c.value) << c.reply;
}

TEST(ChannelValuesReply, PresenceWindowIsAboveTwoHundredthsUpToOneHundred) {
    std::array<double, kChannelCount> ohms{};
    std::array<bool, kChannelCount> present{};
    // A channel is present only above 0.02 and up to 100: 0.021 and 100.0 are in, while 0.02,
    // 100.01, 1000, 0.01, zero and negatives are out.
    ASSERT_TRUE(parseChannelValuesReply("[ 1.5 2 0.02 100.0 100.01 0.021 1000 0.01 0 -5 ]", kPoint, ohms, present));
    const std::array<double, kChannelCount> wantOhms{1.5, 2, 0.02, 100.0, 100.01, 0.021, 1000, 0.01, 0, -5};
    const std::array<bool, kChannelCount> wantPresent{true, true, false, true, false, true, false, false, false, false};
    EXPECT_EQ(ohms, wantOhms);
    EXPECT_EQ(present, wantPresent);
}

TEST(ChannelValuesReply, FailedConversionKeepsEarlierNewAndLaterOldValues) {
    std::array<double, kChannelCount> ohms;
    ohms.fill(7.0);
    std::array<bool, kChannelCount> present;
    present.fill(true);
    // Parsing stops at "x". Channels 0 and 1 take their new values, with 200 stored but absent,
    // and channels 2 to 9 keep 7.0 and their old presence.
    EXPECT_FALSE(parseChannelValuesReply("[ 1,5 200 x 4 5 6 7 8 9 10 ]", kComma, ohms, present));
    EXPECT_EQ(ohms[0], 1.5);
    EXPECT_TRUE(present[0]);
    EXPECT_EQ(ohms[1], 200.0);
    EXPECT_FALSE(present[1]);
    for (int ch = 2; ch < kChannelCount; ++ch) {
        EXPECT_EQ(ohms[ch], 7.0) << ch;
        EXPECT_TRUE(present[ch]) << ch;
    }
}

TEST(ChannelValuesReply, TooFewValuesFail) {
    std::array<double, kChannelCount> ohms{};
    std::array<bool, kChannelCount> present{};
    // The three values read are stored before the shortfall fails the parse.
    EXPECT_FALSE(parseChannelValuesReply("[ 1 2 3 ]", kPoint, ohms, present));
    EXPECT_EQ(ohms[2], 3.0);
}

TEST(BlockTokens, UnconvertibleTokensGiveZero) {
    BlockValues values;
    values.fill(-1.0);
    std::string body;
    for (int i = 0; i < 2 * kChannelCount; ++i) body += (i == 3 ? std::string("1.2.3") : std::to_string(i) + ".5") + " ";
    parseBlockTokens(body + "}", kPoint, values);
    for (int i = 0; i < 2 * kChannelCount; ++i) EXPECT_EQ(values[i], i == 3 ? 0.0 : i + 0.5) << i;

    // Every value this block lacks is zeroed, overwriting what the previous block left.
    parseBlockTokens("1 2 }", kPoint, values);  // a short block
    EXPECT_EQ(values[0], 1.0);
    EXPECT_EQ(values[1], 2.0);
    for (int i = 2; i < 2 * kChannelCount; ++i) EXPECT_EQ(values[i], 0.0) << i;
}

}  // namespace
}  // namespace zm
