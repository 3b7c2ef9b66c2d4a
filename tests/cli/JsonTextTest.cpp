// Text in the command-line JSON output.
#include <gtest/gtest.h>

#include <string>

#include "cli/JsonText.h"

namespace zm::cli {
namespace {

TEST(JsonText, QuotesAndEscapes) {
    struct Case {
        std::string text;
        std::string json;
    } const cases[] = {
        {"", "\"\""},
        {"Finished", "\"Finished\""},
        {"say \"st\"", "\"say \\\"st\\\"\""},
        {"C:\\data", "\"C:\\\\data\""},
        {"two\nlines\ttab", "\"two\\u000alines\\u0009tab\""},
        {std::string("nul\0end", 7), "\"nul\\u0000end\""},
        {"\x1f", "\"\\u001f\""},
        {"TSet [\xC2\xB0" "C]", "\"TSet [\xC2\xB0" "C]\""},  // UTF-8 as it is
        {"\x7f", "\"\x7f\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(jsonText(c.text), c.json);
    }
}

}  // namespace
}  // namespace zm::cli
