// The upper bound of a serial prefix search: every serial that starts with
// the prefix sorts below it, and it stays UTF-8 when the prefix is.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "results/ResultsQueries.h"

namespace zm {
namespace {

TEST(PrefixEnd, BoundsThePrefixByTheNextCodePointOrByte) {
    struct Case {
        const char* name;
        std::string prefix;
        std::optional<std::string> end;
    };
    const Case cases[] = {
        {"ASCII", "TB12", "TB13"},
        {"two bytes ending in 0xBF", "Q\xc2\xbf", "Q\xc3\x80"},
        {"three bytes", "A\xe2\x80\x9c", "A\xe2\x80\x9d"},
        {"below the surrogates", "\xed\x9f\xbf", "\xee\x80\x80"},
        {"the greatest code point carries", "x\xf4\x8f\xbf\xbf", "y"},
        {"bytes that are not UTF-8", std::string("a\xfe", 2), std::string("a\xff", 2)},
        {"0xFF carries", std::string("a\xff", 2), "b"},
        {"nothing bounds 0xFF alone", std::string("\xff", 1), std::nullopt},
        {"nothing bounds an empty prefix", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> end = prefixEnd(c.prefix);
        EXPECT_EQ(end, c.end);
        if (!end) continue;
        EXPECT_GT(*end, c.prefix);
        // Anything that starts with the prefix sorts below the bound.
        EXPECT_LT(c.prefix + std::string("\xf4\x8f\xbf\xbf", 4), *end);
    }
}

}  // namespace
}  // namespace zm
