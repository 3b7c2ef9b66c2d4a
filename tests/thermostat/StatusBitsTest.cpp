// The one table of status and error bits and what is derived from it: the
// fault flag, the bits that end a run, the properties window's fault texts
// and the command-line tools' fault names.
#include <gtest/gtest.h>

#include <string>

#include "thermostat/StatusBits.h"

namespace zm {
namespace {

TEST(StatusBits, MasksAreDerivedFromTheTable) {
    EXPECT_EQ(kStatusFaultMask, 0x3B);  // bits 0, 1, 3, 4, 5: the fault flag
    EXPECT_EQ(kRunFaultBits, 0x3F);     // and the impermissible-temperature attempt
    EXPECT_EQ(kFaultTextBits, 0x137);   // the window's texts and the clearing bit
}

TEST(StatusBits, FaultTextsFollowTheStatusBitsInTheirOrder) {
    const std::string heatsink = "heatsink temperature is more allowable\n\r";
    const struct {
        std::uint16_t status;
        std::string text;
    } cases[] = {
        {0x0000, ""},
        {0x0001, heatsink},
        {0x0101, ""},  // set point reached empties what came before it
        {0x0021, heatsink + "Error DC/DC\n\r"},
        {0x0103, ""},
        {0x0134, "Error DC/DC\n\rerror ADC\n\rTrying to run on an impermissible temperature\n\r"},
        {0x0002, "temperature out of limits\n\r"},
        {0x0048, ""},  // PC control and the bare fault bit have no text
        {0x0123, "Error DC/DC\n\r"},
    };
    for (const auto& c : cases) EXPECT_EQ(faultTexts(c.status), c.text) << std::hex << c.status;
}

TEST(StatusBits, FaultNamesSayWhatTheWindowSays) {
    const struct {
        std::uint16_t status;
        std::string names;
    } cases[] = {
        {0x0000, "none"},
        {0x0140, "none"},  // PC control, set point reached: no fault
        {0x0001, "heatsink temperature is more allowable"},
        {0x0048, "fault"},
        {0x0058, "fault; error ADC"},
        {0x0024, "Trying to run on an impermissible temperature; Error DC/DC"},
    };
    for (const auto& c : cases) EXPECT_EQ(faultNames(c.status), c.names) << std::hex << c.status;
    // Every bit with a window text is named by the same words.
    for (const StatusBit& b : kStatusBits) {
        if (b.text) {
            EXPECT_EQ(faultNames(b.mask), b.text) << std::hex << b.mask;
        }
    }
    EXPECT_EQ(faultDescription(0x0058), "fault 0x0058: fault; error ADC");
}

TEST(StatusBits, ErrorNamesFollowTheErrorBitsFromTheLowest) {
    const struct {
        std::uint8_t bits;
        std::string text;
    } cases[] = {
        {0x00, ""},
        {0x08, "unknown command"},
        {kErrorLocalMode, "local mode"},
        {0x81, "Input buffer overflowTransmit buffer overflow"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorNames(c.bits), c.text) << std::hex << int(c.bits);
}

}  // namespace
}  // namespace zm
