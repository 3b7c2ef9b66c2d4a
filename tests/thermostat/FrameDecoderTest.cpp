/*
 * Drives FrameDecoder through DecoderFixture with hand-written byte blocks. The tests check what
 * it leaves in ThermostatValues and which LinkNotifications it sets. Frames open with '<' plus a
 * code, with '{' running to '}', or with the markers '$', '#' and '@', which end at ';' and give
 * status, range and aux frames. A frame may be split across blocks, several may share a block, and
 * bytes outside frames are skipped. Time rules run on the fixture's manual clock, so only
 * clock.advance moves time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "DecoderFixture.h"
#include "thermostat/FrameFields.h"

namespace zm::test {
namespace {

using namespace std::chrono_literals;

// The fields in order: regulation mode, running flag, set point, aux1, aux2, temperature, and the
// status word in hex.
constexpr const char* kStatusFrame = "<06 0 1 25.00 01.50 02.50 24.95 0140;";
// The same fields as the coded frame, under the "$" marker.
constexpr const char* kMarkerStatusFrame = "$ 0 1 25.00 01.50 02.50 24.95 0140;";

class FrameDecoderTest : public ::testing::Test, public DecoderFixture {};

TEST_F(FrameDecoderTest, CodedStatusFrameSetsValuesAndNotifications) {
    feed(kStatusFrame);
    EXPECT_EQ(values().regulationMode(), 0);
    EXPECT_TRUE(values().running());
    EXPECT_DOUBLE_EQ(values().setPoint(), 25.0);
    EXPECT_DOUBLE_EQ(values().aux1(), 1.5);
    EXPECT_DOUBLE_EQ(values().aux2(), 2.5);
    EXPECT_DOUBLE_EQ(values().temperature(), 24.95);
    // The texts use the fixture's "," decimal separator.
    EXPECT_EQ(values().setPointText(), "25,00");
    EXPECT_EQ(values().temperatureText(), "24,95");
    EXPECT_EQ(values().statusWord(), 0x0140);
    EXPECT_FALSE(values().fault());
    // Mode 0 counts as remote, so remoteStatus is set and localStatus is not.
    EXPECT_FALSE(values().isLocalMode());
    EXPECT_TRUE(ev().remoteStatus.isSet());
    EXPECT_FALSE(ev().localStatus.isSet());
    // A "<06" frame is taken as the reply to a status query.
    EXPECT_TRUE(ev().statusReply.isSet());
    EXPECT_FALSE(ev().errorReceived.isSet());
    EXPECT_FALSE(decoder.collecting());
}

TEST_F(FrameDecoderTest, MarkerStatusFrameGivesSameValuesWithoutStatusReply) {
    feed(kMarkerStatusFrame);
    EXPECT_EQ(values().statusWord(), 0x0140);
    EXPECT_TRUE(values().running());
    EXPECT_DOUBLE_EQ(values().setPoint(), 25.0);
    EXPECT_DOUBLE_EQ(values().temperature(), 24.95);
    EXPECT_TRUE(ev().remoteStatus.isSet());
    EXPECT_FALSE(ev().statusReply.isSet());
}

TEST_F(FrameDecoderTest, LocalModeStatusSignalsLocalStatus) {
    // Mode 1 counts as local mode, and the running flag 0 clears running().
    feed("<06 1 0 -5.00 00.00 00.00 20.00 0000;");
    EXPECT_EQ(values().regulationMode(), 1);
    EXPECT_FALSE(values().running());
    EXPECT_TRUE(values().isLocalMode());
    EXPECT_TRUE(ev().localStatus.isSet());
    EXPECT_FALSE(ev().remoteStatus.isSet());
}

TEST_F(FrameDecoderTest, EachStatusFrameReplacesTheSetPointAndTheTemperature) {
    feed(kStatusFrame);
    ASSERT_DOUBLE_EQ(values().setPoint(), 25.0);
    // A frame replaces both values, even when one of them is unchanged.
    feed("<06 0 1 25.00 01.50 02.50 24.99 0140;");  // new temperature, same set point
    EXPECT_DOUBLE_EQ(values().setPoint(), 25.0);
    EXPECT_DOUBLE_EQ(values().temperature(), 24.99);
    feed("<06 0 1 30.00 01.50 02.50 24.99 0140;");
    EXPECT_DOUBLE_EQ(values().setPoint(), 30.0);
    EXPECT_EQ(values().setPointText(), "30,00");
}

TEST_F(FrameDecoderTest, ErrorFrameSetsErrorAndLeavesValuesAlone) {
    struct Case {
        const char* frame;
        std::uint8_t bits;
        const char* text;
    };
    // The bits after "ERROR-" are read as hex with blanks stripped, and an unreadable "zz" gives 0
    // with an empty text. The text joins the names of all set bits with no separator, so 0x03
    // gives two names run together.
    const std::vector<Case> cases = {
        {"<ERROR-20;", 0x20, "local mode"},
        {"<ERROR-03;", 0x03, "Input buffer overflowTimeout cmd"},
        {"<ERROR-08;", 0x08, "unknown command"},
        {"<ERROR-zz;", 0x00, ""},
        {"<ERROR- 4;", 0x04, "access denied"},  // blanks are stripped
    };
    feed(kStatusFrame);
    for (const auto& c : cases) {
        resetEvents();
        feed(c.frame);
        EXPECT_TRUE(ev().errorReceived.isSet()) << c.frame;
        EXPECT_EQ(values().errorBits(), c.bits) << c.frame;
        EXPECT_EQ(values().errorText(), c.text) << c.frame;
        EXPECT_EQ(values().statusWord(), 0x0140) << c.frame;
        EXPECT_FALSE(ev().remoteStatus.isSet() || ev().localStatus.isSet()) << c.frame;
    }
}

TEST_F(FrameDecoderTest, ErrorFrameNextToStatusFrameInOneBlockSpoilsNeither) {
    // The CR/LF between the two frames is skipped, and each frame is decoded on its own.
    feed(std::string(kStatusFrame) + "\r\n<ERROR-20;");
    EXPECT_EQ(values().statusWord(), 0x0140);
    EXPECT_TRUE(ev().statusReply.isSet());
    EXPECT_EQ(values().errorText(), "local mode");
}

TEST_F(FrameDecoderTest, FramesAreCompletedAcrossAndWithinBlocks) {
    feed(std::string(kStatusFrame) + "<14 -40  80;");
    EXPECT_EQ(values().statusWord(), 0x0140);
    EXPECT_FLOAT_EQ(values().workRangeLow(), -40.0f);
    EXPECT_FLOAT_EQ(values().workRangeHigh(), 80.0f);

    // The unfinished frame leaves the old values in place until its ";" arrives.
    feed("<06 0 0 12.50 00.00 00");
    EXPECT_TRUE(decoder.collecting());
    EXPECT_DOUBLE_EQ(values().setPoint(), 25.0);
    feed(".00 11.00 0041;");
    EXPECT_DOUBLE_EQ(values().setPoint(), 12.5);
    EXPECT_DOUBLE_EQ(values().temperature(), 11.0);
    EXPECT_EQ(values().statusWord(), 0x0041);
    // 0x0041 has bit 0x01, one of the 0x3B fault bits, so it counts as a fault.
    EXPECT_TRUE(values().fault());

    feed("<ERR");  // an error frame split inside its marker still counts
    feed("OR-02;");
    EXPECT_EQ(values().errorText(), "Timeout cmd");
}

// The reader hands over whatever has arrived, so a block may end anywhere,
// also between a frame's opening character and its code.
TEST_F(FrameDecoderTest, FrameCutInsideItsHeadIsStillRecognised) {
    struct Case {
        std::string frame;
        std::function<bool(const ThermostatValues&)> decoded;
    };
    const std::vector<Case> cases = {
        {"<06 0 1 31.25 00.00 00.00 30.75 0142;",
         [](const ThermostatValues& v) { return v.statusWord() == 0x0142 && v.setPoint() == 31.25; }},
        {"{06 0 0 32.50 00.00 00.00 29.00 0040}",
         [](const ThermostatValues& v) { return v.statusWord() == 0x0040 && v.setPoint() == 32.5; }},
        {"<14 -35  85;", [](const ThermostatValues& v) { return v.workRangeLow() == -35.0f; }},
        {"<07 4 05 01.00 00042 06 007;", [](const ThermostatValues& v) { return v.auxFrame().ddddd == 42; }},
    };
    for (const auto& c : cases) {
        // Cuts after 1, 2 and 3 bytes fall after the opening character, inside the code and right
        // after it.
        for (std::size_t cut = 1; cut <= 3; ++cut) {
            DecoderFixture fresh;
            fresh.feed(c.frame.substr(0, cut));
            fresh.feed(c.frame.substr(cut));
            EXPECT_TRUE(c.decoded(fresh.values())) << c.frame << " cut after " << cut;
            // A status reply is announced only together with its values.
            EXPECT_EQ(fresh.ev().statusReply.isSet(), c.frame.rfind("<06", 0) == 0) << c.frame << " cut after " << cut;
            EXPECT_FALSE(fresh.decoder.collecting());
        }
    }
}

// Line noise must not take the decoder out of step for good: an opening
// character that never sees its end is given up at the next frame.
TEST_F(FrameDecoderTest, StrayOpeningCharactersDoNotSwallowLaterFrames) {
    const std::vector<std::string> noise = {"{", "x{y", "$", "#12", "@", "<", "{06 0 1"};
    int n = 0;
    for (const auto& junk : noise) {
        resetEvents();
        // The set point differs per case (10.00, 11.00, ...), so a value left from the case before
        // cannot pass the check.
        const std::string setPoint = std::to_string(10 + n++) + ".00";
        feed(junk + "\r\n");
        // Several polling passes later.
        for (int pass = 0; pass < 3; ++pass) feed("<06 0 1 " + setPoint + " 00.00 00.00 20.00 0040;\r\n");
        EXPECT_EQ(values().setPointText(), setPoint.substr(0, 2) + ",00") << '"' << junk << '"';
        EXPECT_TRUE(ev().statusReply.isSet()) << '"' << junk << '"';
        feed("<14 -11  77;");
        EXPECT_FLOAT_EQ(values().workRangeHigh(), 77.0f) << '"' << junk << '"';
        // Moves the high bound away from 77, so the next case shows a fresh change.
        feed("<14 -90  90;");
    }
}

TEST_F(FrameDecoderTest, BytesOutsideFramesAreIgnored) {
    // '>' opens no frame, so the whole block is skipped and the status word stays 0.
    feed("\r\n> 06 0 1 25.00 junk\r\n");
    EXPECT_EQ(values().statusWord(), 0);
    EXPECT_FALSE(decoder.collecting());
    EXPECT_FALSE(ev().statusReply.isSet() || ev().errorReceived.isSet());
}

TEST_F(FrameDecoderTest, BraceSetsTheBraceFlagAndMarkersClearIt) {
    feed("xx{");
    // A lone "{" sets the brace flag before any frame is complete.
    EXPECT_TRUE(link.braceMode());
    // A brace frame runs to its "}".
    feed("{07 1 02 12.50 00300 04 005}");
    EXPECT_FALSE(link.braceMode());
    EXPECT_EQ(values().auxFrame().ddddd, 300);

    feed("{");
    ASSERT_TRUE(link.braceMode());
    // A brace range frame ends at "}" and clears the flag, as the aux frame did.
    feed("{14 -30  60}");
    EXPECT_FALSE(link.braceMode());
    EXPECT_FLOAT_EQ(values().workRangeLow(), -30.0f);

    feed("{");
    ASSERT_TRUE(link.braceMode());
    // A marker frame ends with ";" whatever the flag says.
    feed(kMarkerStatusFrame);
    EXPECT_FALSE(link.braceMode());
    EXPECT_EQ(values().statusWord(), 0x0140);

    feed("{");
    feed("# -10  50;");
    EXPECT_FALSE(link.braceMode());
    EXPECT_FLOAT_EQ(values().workRangeHigh(), 50.0f);

    feed("{");
    feed("@ 3 04 01.25 00007 08 009;");
    EXPECT_FALSE(link.braceMode());
    EXPECT_EQ(values().auxFrame().fff, 9);
}

TEST_F(FrameDecoderTest, BraceStatusFrameKeepsBraceMode) {
    // A brace frame with code 06 keeps brace mode set, unlike the other codes.
    feed("{06 0 1 25.00 01.50 02.50 24.95 0140}");
    EXPECT_TRUE(link.braceMode());
    EXPECT_EQ(values().statusWord(), 0x0140);
    EXPECT_FALSE(ev().statusReply.isSet());  // only "<06" frames are replies
}

TEST_F(FrameDecoderTest, OversizedFrameIsDroppedAndForgotten) {
    const std::string head = "<06 0 1 25.00 01.50 02.50 24.95 0140";
    // Exactly 1024 bytes with its end character: kept.
    feed(head + std::string(1024 - head.size() - 1, ' ') + ";");
    EXPECT_TRUE(ev().statusReply.isSet());
    EXPECT_EQ(values().statusWord(), 0x0140);

    resetEvents();
    // One more blank makes 1025 bytes. The frame is dropped whole, and its set point 40 never
    // arrives.
    feed("<06 0 1 40.00 01.50 02.50 24.95 0000" + std::string(1024 - head.size(), ' ') + ";");
    EXPECT_FALSE(ev().statusReply.isSet());
    EXPECT_DOUBLE_EQ(values().setPoint(), 25.0);
    EXPECT_FALSE(decoder.collecting());

    // The dropped frame's status mark must not make this range frame
    // decode as a status frame.
    feed("<14 -20  70;");
    EXPECT_FLOAT_EQ(values().workRangeLow(), -20.0f);
    // The status word stays from the frame kept before the oversized one.
    EXPECT_EQ(values().statusWord(), 0x0140);
    EXPECT_FALSE(ev().remoteStatus.isSet() || ev().localStatus.isSet());
}

TEST_F(FrameDecoderTest, ModeReplyIsStored) {
    // The reply code is read after the 0 field, so "001" gives 1.
    feed("<02 0  001;");
    EXPECT_EQ(values().modeReply(), 1);
    // A mode reply without its fields stores kFailedCode.
    feed("<02;");
    EXPECT_EQ(values().modeReply(), kFailedCode);
}

TEST_F(FrameDecoderTest, SetPointReachedAfterBitHeldMoreThanThirtySeconds) {
    const std::string reached = "<06 0 1 25.00 00.00 00.00 25.00 0140;";
    const std::string notReached = "<06 0 1 25.00 00.00 00.00 24.50 0040;";
    feed(reached);
    // Thirty frames one second apart: the 0x100 bit has held for 30 seconds, which is not yet more
    // than 30.
    for (int second = 1; second <= 30; ++second) {
        clock.advance(1s);
        feed(reached);
        EXPECT_FALSE(values().setPointReached()) << second;
    }
    clock.advance(999ms);  // 30.999 s: still 30 whole seconds
    feed(reached);
    EXPECT_FALSE(values().setPointReached());
    clock.advance(1ms);
    feed(reached);
    EXPECT_TRUE(values().setPointReached());

    feed(notReached);  // one clear frame restarts the count
    EXPECT_FALSE(values().setPointReached());
    feed(reached);
    clock.advance(30s);
    feed(reached);
    EXPECT_FALSE(values().setPointReached());
    clock.advance(1s);
    feed(reached);
    EXPECT_TRUE(values().setPointReached());
}

TEST_F(FrameDecoderTest, SetPointMatchesAtThePrecisionOfItsField) {
    struct Case {
        const char* field;
        double target;
        bool matches;
    };
    // A field matches within half a unit of its last digit, the bound included. "-12.2" allows
    // ±0.05, so -12.25 matches and -12.26 does not. "  -40" allows ±0.5, and "-9.99" allows
    // ±0.005.
    const std::vector<Case> cases = {
        {"-12.2", -12.25, true},  {"-12.2", -12.15, true},  {"-12.2", -12.26, false},
        {"-12.3", -12.25, true},  {"-9.99", -9.99, true},   {"-9.99", -9.985, true},
        {"-9.99", -9.98, false},  {"25.00", 25.0, true},    {"25.00", 25.01, false},
        {"  -40", -40.4, true},   {"  -40", -40.6, false},
    };
    for (const auto& c : cases) {
        feed(std::string("<06 0 1 ") + c.field + " 00.00 00.00 20.00 0040;");
        EXPECT_EQ(values().setPointMatches(c.target), c.matches) << c.field << " " << c.target;
    }
}

// A status field that does not convert stands as 0xFFFF, whose bit 0x100
// must not be taken for the device's word.
TEST_F(FrameDecoderTest, UnreadableStatusWordNeverCountsAsReached) {
    const std::string good = "<06 0 1 25.00 00.00 00.00 25.00 0140;";
    // Blanks only, a non-hex digit, a leading blank, too few digits, and an empty field.
    for (const std::string field : {"    ", "01x0", " 140", "1", ""}) {
        DecoderFixture fresh;
        const std::string unreadable = "<06 0 1 25.00 00.00 00.00 25.00 " + field + ";";
        for (int second = 0; second <= 40; ++second) {
            fresh.feed(unreadable);
            fresh.clock.advance(1s);
        }
        // Each unreadable word stands as 0xFFFF, which sets the fault flag, yet 40 seconds of it
        // never count as reached.
        EXPECT_EQ(fresh.values().statusWord(), 0xFFFF) << '"' << field << '"';
        EXPECT_TRUE(fresh.values().fault()) << '"' << field << '"';
        EXPECT_FALSE(fresh.values().setPointReached()) << '"' << field << '"';

        // Reached by readable words, then one unreadable word: the count
        // starts again at the next readable one.
        for (int second = 0; second <= 31; ++second) {
            fresh.feed(good);
            fresh.clock.advance(1s);
        }
        // Thirty-two frames a second apart have held the bit past 30 seconds, so the set point
        // counts as reached.
        fresh.feed(good);
        ASSERT_TRUE(fresh.values().setPointReached());
        fresh.feed(unreadable);
        EXPECT_FALSE(fresh.values().setPointReached()) << '"' << field << '"';
        fresh.feed(good);
        fresh.clock.advance(30s);
        fresh.feed(good);
        EXPECT_FALSE(fresh.values().setPointReached()) << '"' << field << '"';
        fresh.clock.advance(1s);
        fresh.feed(good);
        EXPECT_TRUE(fresh.values().setPointReached()) << '"' << field << '"';
    }
}

class HoldAndRange : public ::testing::Test, public DecoderFixture {};

// The seconds bit 0x100 has held so far, for a countdown to the reached
// rule; none once a status clears it.
TEST_F(HoldAndRange, TheReachedBitCountsWholeSecondsUntilAStatusClearsIt) {
    using namespace std::chrono_literals;
    // Before any status frame there is no count at all, not a count of 0.
    EXPECT_FALSE(values().reachedBitSeconds());
    feed("<06 0 1 25.00 00.00 00.00 25.00 0140;");
    EXPECT_EQ(values().reachedBitSeconds(), 0);
    clock.advance(12500ms);
    feed("<06 0 1 25.00 00.00 00.00 25.00 0140;");
    // 12.5 seconds count as 12 whole seconds.
    EXPECT_EQ(values().reachedBitSeconds(), 12);
    feed("<06 0 1 25.00 00.00 00.00 24.50 0040;");
    EXPECT_FALSE(values().reachedBitSeconds());
}

// The work range counts as the device's once a range frame came.
TEST_F(HoldAndRange, RangeFramesAreCounted) {
    // No range frame yet, so the work range is not the device's.
    EXPECT_EQ(values().rangeFrameCount(), 0u);
    feed("<14 -40  90;");
    EXPECT_EQ(values().rangeFrameCount(), 1u);
    EXPECT_EQ(values().workRangeLow(), -40.0f);
    EXPECT_EQ(values().workRangeHigh(), 90.0f);
}

}  // namespace
}  // namespace zm::test
