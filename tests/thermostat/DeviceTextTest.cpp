/*
 * Checks that device bytes are made printable before they reach messages and shown values.
 * escapeDeviceText turns CR, LF and tab into \r, \n and \t, and other control bytes and non-ASCII
 * bytes into \xHH. It also doubles backslashes. The frame message, status-frame decoding and the
 * decoder's texts all carry these escapes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DecoderFixture.h"
#include "thermostat/DeviceText.h"
#include "thermostat/FrameFields.h"
#include "thermostat/TrafficLog.h"

namespace zm::test {
namespace {

using namespace std::string_literals;

TEST(DeviceText, ControlAndNonAsciiBytesAreEscaped) {
    struct Case {
        std::string bytes;
        const char* shown;
    };
    // Printable ASCII passes as it is. DEL, bytes from 0x80 up, NUL and control bytes other than
    // CR, LF and tab become \x with two upper-case hex digits.
    const std::vector<Case> cases = {
        {"KT8800 SN 0412", "KT8800 SN 0412"},
        {"a\rb\nc\td", "a\\rb\\nc\\td"},
        {"\x1b[2J", "\\x1B[2J"},
        {"\0x"s, "\\x00x"},
        {"\x7f\x80\xff", "\\x7F\\x80\\xFF"},
        {"25 \xC2\xB0" "C", "25 \\xC2\\xB0C"},
        {"back\\slash", "back\\\\slash"},  // so an escape in the text cannot be mistaken for one
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(escapeDeviceText(c.bytes), c.shown) << c.shown;
}

TEST(DeviceText, FrameTextsAndLogLinesShowEscapes) {
    // The closing ";" is left out of the message, and the bytes inside are escaped.
    EXPECT_EQ(receivedFrameMessage("<06 \x1b[2J\x07;"), "[INTERFACE\\VEKRead line 206]  (<06 \\x1B[2J\\x07)");
    EXPECT_EQ(receivedFrameMessage("<06 0\r\n1;"), "[INTERFACE\\VEKRead line 206]  (<06 0\\r\\n1)");
    // A control byte in a number field makes the value kFailedNumber. The field's text still shows
    // the escaped bytes, with "." turned into the format's ",".
    const StatusFrame s = decodeStatusFrame("<06 0 1 2\x08" "5.0 00.00 00.00 \x1b" "4.00 0040;", 2, NumberFormat{',', '.'});
    EXPECT_EQ(s.setPoint.text, "2\\x085,0");
    EXPECT_EQ(s.temperature.text, "\\x1B4,00");
    EXPECT_DOUBLE_EQ(s.temperature.value, kFailedNumber);
}

TEST(DeviceText, DecodedTextsAreEscaped) {
    DecoderFixture f;
    f.feed("<06 0 1 \x1b" "1.00 00.00 00.00 2\x7f" ".00 0040;");
    EXPECT_EQ(f.values().setPointText(), "\\x1B1,00");
    EXPECT_EQ(f.values().temperatureText(), "2\\x7F,00");
}

}  // namespace
}  // namespace zm::test
