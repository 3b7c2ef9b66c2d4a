/*
 * Checks the free functions that decode thermostat reply frames into typed fields: status, range
 * and aux frames, mode replies, error bits and error text. Each test feeds literal frame text and
 * compares the decoded fields with fixed values. Fields whose text does not convert take named
 * failure values, and the checks show which field falls back to which. In these cases the number
 * format changes only the display text, never how a number is read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "thermostat/FrameFields.h"

namespace zm {
namespace {

// Passed to status decoding in every test except the one about the display format.
const NumberFormat kDot = NumberFormat::invariant();

TEST(FrameFields, StatusWordField) {
    struct Case {
        const char* field;
        std::uint16_t word;
    };
    const std::vector<Case> cases = {
        {"0140", 0x0140}, {"ffff", 0xFFFF}, {"00A1", 0x00A1}, {"    ", 0xFFFF},
        {"01 0", 0xFFFF}, {"014g", 0xFFFF}, {" 140", 0xFFFF},  // hexadecimal as it stands
    };
    for (const auto& c : cases) {
        // The status word is the last four-character field before ";", so each case changes only
        // that field.
        const std::string frame = std::string("<06 0 1 25.00 01.50 02.50 24.95 ") + c.field + ";";
        const StatusFrame s = decodeStatusFrame(frame, 2, kDot);
        EXPECT_EQ(s.statusWord, c.word) << '"' << c.field << '"';
        // A word of 0xFFFF is ambiguous, so the read flag tells them apart: "ffff" gives 0xFFFF
        // with the flag set, while "01 0" gives 0xFFFF with it clear.
        EXPECT_EQ(s.statusWordRead, std::string(c.field) == "ffff" || c.word != 0xFFFF) << '"' << c.field << '"';
    }
}

TEST(FrameFields, StatusFieldsThatDoNotConvertTakeTheirFailureValues) {
    // Fields: M, R, SSSSS, AAAAA, BBBBB, TTTTT, HHHH, each after one blank.
    const std::string frame = std::string("<06") + " x" + " y" + " 2a.00" + " -1.5 " + "   1.5" + " -.-.-" + " 0040;";
    const StatusFrame s = decodeStatusFrame(frame, 2, kDot);
    EXPECT_EQ(s.regulationMode, 0);
    EXPECT_FALSE(s.running);
    EXPECT_DOUBLE_EQ(s.setPoint.value, kFailedNumber);
    EXPECT_DOUBLE_EQ(s.aux1.value, -1.5);
    EXPECT_DOUBLE_EQ(s.aux2.value, 1.5);  // "  1.5" stripped of blanks
    EXPECT_DOUBLE_EQ(s.temperature.value, kFailedNumber);
    EXPECT_EQ(s.statusWord, 0x0040);

    // A frame that ends early leaves the later fields empty.
    const StatusFrame shortFrame = decodeStatusFrame("<06 2 1;", 2, kDot);
    EXPECT_EQ(shortFrame.regulationMode, 2);
    EXPECT_TRUE(shortFrame.running);
    EXPECT_DOUBLE_EQ(shortFrame.setPoint.value, kFailedNumber);
    // The missing HHHH field falls back to kFailedStatusWord, not to a zero word.
    EXPECT_EQ(shortFrame.statusWord, kFailedStatusWord);
}

TEST(FrameFields, NumbersAreReadWithDotWhateverTheDisplayFormat) {
    // Comma is the decimal character here, as the "-5,25" display text below shows.
    const NumberFormat comma{',', '.'};
    // "$" has no code after it, so 0 is passed where "<06" frames pass 2.
    const StatusFrame s = decodeStatusFrame("$ 0 1 -5.25 00.00 00.00 -4.75 0040;", 0, comma);
    EXPECT_DOUBLE_EQ(s.setPoint.value, -5.25);
    EXPECT_EQ(s.setPoint.text, "-5,25");
    EXPECT_DOUBLE_EQ(s.temperature.value, -4.75);
    EXPECT_EQ(s.temperature.text, "-4,75");
}

TEST(FrameFields, RangeAndAuxFrames) {
    // The two blanks between the values still split them into low and high.
    const RangeFrame r = decodeRangeFrame("<14 -40  80;", 2);
    EXPECT_FLOAT_EQ(r.low, -40.0f);
    EXPECT_FLOAT_EQ(r.high, 80.0f);
    const RangeFrame bad = decodeRangeFrame("#abc def;", 0);
    EXPECT_FLOAT_EQ(bad.low, kFailedRangeLow);
    EXPECT_FLOAT_EQ(bad.high, kFailedRangeHigh);

    const AuxFrame a = decodeAuxFrame("<07 1 02 12.50 00300 04 005;", 2);
    EXPECT_EQ(a.a, 1);
    EXPECT_EQ(a.bb, 2);
    EXPECT_DOUBLE_EQ(a.ccccc, 12.5);
    EXPECT_EQ(a.ddddd, 300);
    EXPECT_EQ(a.ee, 4);
    EXPECT_EQ(a.fff, 5);
    const AuxFrame failed = decodeAuxFrame("@;", 0);
    EXPECT_EQ(failed.a, kFailedCode);
    EXPECT_EQ(failed.bb, kFailedCode);
    EXPECT_DOUBLE_EQ(failed.ccccc, kFailedNumber);
    // Unlike the other aux fields, a failed ddddd reads as 0 rather than kFailedCode.
    EXPECT_EQ(failed.ddddd, 0);
    EXPECT_EQ(failed.ee, kFailedCode);
    EXPECT_EQ(failed.fff, kFailedCode);
}

TEST(FrameFields, ModeReplyAndErrorBits) {
    EXPECT_EQ(decodeModeReply("<02 1  001;"), 1);
    EXPECT_EQ(decodeModeReply("<02 0  1;2;3;"), 123);  // ";" removed before counting
    EXPECT_EQ(decodeModeReply("<02 0  x;"), kFailedCode);
    EXPECT_EQ(decodeErrorBits("<ERROR-A0;"), 0xA0);
    // The error marker is found even after other frame text.
    EXPECT_EQ(decodeErrorBits("<06 <ERROR-10;"), 0x10);
    // A marker with no hex digits after it decodes to no error bits.
    EXPECT_EQ(decodeErrorBits("<ERROR-"), 0);
    EXPECT_EQ(decodeErrorBits("<ERR-10;"), 0);
}

TEST(FrameFields, ErrorTextListsSetBitsInAscendingOrder) {
    EXPECT_EQ(errorTextFor(0), "");
    EXPECT_EQ(errorTextFor(0x80), "Transmit buffer overflow");
    // Texts are joined without separators, lowest bit first: 0x41 gives bit 0, then bit 6.
    EXPECT_EQ(errorTextFor(0x41), "Input buffer overflowReceive buffer overflow");
    EXPECT_EQ(errorTextFor(0xFF),
              "Input buffer overflowTimeout cmdaccess deniedunknown commandinput parameters error"
              "local modeReceive buffer overflowTransmit buffer overflow");
}

}  // namespace
}  // namespace zm
