// Long randomised run of the INI reader: arbitrary bytes must never crash it
// (the sanitizer builds watch memory), and whatever it accepts must survive
// being written and read again with the same sections, keys and values.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "settings/IniDocument.h"
#include "settings/RandomText.h"

namespace zm {
namespace {

TEST(IniRandom, UnchangedTextIsWrittenBackAsItWas) {
    std::mt19937 rng(20240612);
    for (int i = 0; i < 20000; ++i) {
        std::string text = test::randomText(rng, 200);
        const std::string written = IniDocument::parse(text).serialize();
        std::replace(text.begin(), text.end(), '\0', ' ');  // a NUL reads as a blank
        ASSERT_EQ(written, text) << "input #" << i;
    }
}

TEST(IniRandom, ArbitraryTextParsesAndRoundTrips) {
    std::mt19937 rng(20240611);
    for (int i = 0; i < 20000; ++i) {
        const std::string text = test::randomText(rng, 200);
        const IniDocument first = IniDocument::parse(text);
        const std::string written = first.serialize();
        const IniDocument second = IniDocument::parse(written);
        ASSERT_EQ(second.sections(), first.sections()) << "input #" << i;
        for (const std::string& section : first.sections())
            ASSERT_EQ(second.lines(section), first.lines(section)) << "input #" << i << " section " << section;
    }
}

}  // namespace
}  // namespace zm
