// Long randomised run of the decoder: frames of every kind with random
// values, garbage between them, cut into random blocks. After each frame the
// decoded values must be exactly the frame's.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "DecoderFixture.h"
#include "thermostat/FrameFields.h"

namespace zm::test {
namespace {

// The seeded generator makes a failing run repeat with the same frames and cuts.
class RandomFrames : public DecoderFixture {
public:
    explicit RandomFrames(unsigned seed) : rng_(seed) {}

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    std::string garbage() {
        // The garbage alphabet has none of the characters that open or close a frame ('<', '{',
        // '$', '#', '@', ';', '}'), so garbage cannot start a frame of its own.
        static const std::string kAlphabet = "abcxyz 0123456789.-\r\n>";
        std::string g;
        for (int n = pick(0, 12); n > 0; --n) g += kAlphabet[static_cast<std::size_t>(pick(0, int(kAlphabet.size()) - 1))];
        return g;
    }

    // Feeds `text` in random pieces, cut anywhere, also inside a frame's
    // opening characters.
    void feedInPieces(const std::string& text) {
        std::size_t pos = 0;
        while (pos < text.size()) {
            // Pieces are 1 to 40 bytes long; substr clamps the last piece at the end of the text.
            const auto len = static_cast<std::size_t>(pick(1, 40));
            feed(text.substr(pos, len));
            pos += len;
        }
    }

    std::mt19937 rng_;
};

// Zero-padded to at least five characters with two decimals: 1.5 gives "01.50", and -9.99 stays
// "-9.99".
std::string fixed5(double v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%05.2f", v);
    return buf;
}

TEST(FrameDecoderRandom, DecodesRandomFramesCutIntoRandomBlocks) {
    // A fixed seed makes every run feed the same 20000 frames.
    RandomFrames r(20240611);
    for (int i = 0; i < 20000; ++i) {
        // Kinds 0 to 3 are status, range, error and aux frames.
        const int kind = r.pick(0, 3);
        char frame[64];
        if (kind == 0) {
            const int mode = r.pick(0, 9), running = r.pick(0, 1);
            // The values are hundredths from -9.99 to 99.99, so each fits the five-character field
            // that fixed5 writes.
            const double sp = r.pick(-999, 9999) / 100.0, t = r.pick(-999, 9999) / 100.0;
            const int word = r.pick(0, 0xFFFF);
            // Half the status frames use the "$" marker, which must set the same values but not
            // statusReply.
            const bool marker = r.pick(0, 1) == 1;
            std::snprintf(frame, sizeof frame, "%s %d %d %s 00.00 00.00 %s %04X;", marker ? "$" : "<06", mode,
                          running, fixed5(sp).c_str(), fixed5(t).c_str(), word);
            r.feedInPieces(r.garbage() + frame + r.garbage());
            ASSERT_EQ(r.values().regulationMode(), mode) << frame;
            ASSERT_EQ(r.values().running(), running == 1) << frame;
            ASSERT_DOUBLE_EQ(r.values().setPoint(), sp) << frame;
            ASSERT_DOUBLE_EQ(r.values().temperature(), t) << frame;
            ASSERT_EQ(r.values().statusWord(), word) << frame;
            // The fault flag must follow bits 0x3B of the status word.
            ASSERT_EQ(r.values().fault(), (word & 0x3B) != 0) << frame;
            ASSERT_EQ(r.ev().statusReply.isSet(), !marker) << frame;
        } else if (kind == 1) {
            // %3d keeps each bound at least three characters wide for the whole range from -99 to
            // 999.
            const int lo = r.pick(-99, 999), hi = r.pick(-99, 999);
            std::snprintf(frame, sizeof frame, "<14 %3d %3d;", lo, hi);
            r.feedInPieces(r.garbage() + frame + r.garbage());
            ASSERT_FLOAT_EQ(r.values().workRangeLow(), float(lo)) << frame;
            ASSERT_FLOAT_EQ(r.values().workRangeHigh(), float(hi)) << frame;
        } else if (kind == 2) {
            const int bits = r.pick(0, 255);
            std::snprintf(frame, sizeof frame, "<ERROR-%02X;", bits);
            r.feedInPieces(r.garbage() + frame + r.garbage());
            ASSERT_TRUE(r.ev().errorReceived.isSet()) << frame;
            ASSERT_EQ(r.values().errorBits(), bits) << frame;
            ASSERT_EQ(r.values().errorText(), errorTextFor(static_cast<std::uint8_t>(bits))) << frame;
        } else {
            // The aux frame's fields a, bb and ddddd are random; the fields after them stay fixed.
            const int a = r.pick(0, 9), bb = r.pick(0, 99), d = r.pick(0, 99999);
            std::snprintf(frame, sizeof frame, "@ %d %02d 01.25 %05d 07 123;", a, bb, d);
            r.feedInPieces(r.garbage() + frame + r.garbage());
            const AuxFrame aux = r.values().auxFrame();
            ASSERT_EQ(aux.a, a) << frame;
            ASSERT_EQ(aux.bb, bb) << frame;
            ASSERT_EQ(aux.ddddd, d) << frame;
        }
        // After a frame and its trailing garbage the decoder must not be left mid-frame. Clearing
        // the events makes the next round check only its own frame.
        ASSERT_FALSE(r.decoder.collecting()) << frame;
        r.resetEvents();
    }
}

// Arbitrary bytes, heavy on the framing characters, must never break the
// decoder's own bookkeeping: the error text always names the error bits
// and the fault flag always follows the status word.
TEST(FrameDecoderRandom, SurvivesArbitraryBytes) {
    RandomFrames r(7);
    // The block bytes are biased toward frame openers, closers, codes and the error marker, so
    // partial and nested frame heads come often.
    static const std::string kBiased = "<>;{}$#@0614 07ERROR-";
    for (int i = 0; i < 3000; ++i) {
        // One byte in four is fully random, and the rest come from the biased set.
        std::string block(static_cast<std::size_t>(r.pick(0, 1024)), '\0');
        for (char& c : block)
            c = r.pick(0, 3) == 0 ? static_cast<char>(r.pick(0, 255))
                                  : kBiased[static_cast<std::size_t>(r.pick(0, int(kBiased.size()) - 1))];
        r.feed(block);
        // Whatever the bytes, the error text must match the stored bits, and the fault flag must
        // match the stored word.
        ASSERT_EQ(r.values().errorText(), errorTextFor(r.values().errorBits()));
        ASSERT_EQ(r.values().fault(), (r.values().statusWord() & 0x3B) != 0);
    }
}

}  // namespace
}  // namespace zm::test
