/*
 * Checks that parseIdentification returns the text between the "<03 " reply code and the next
 * "\r\n". Semicolons are removed before searching, a line end ahead of the code gives an empty
 * result, and the text is cut to 31 characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "thermostat/Identification.h"

namespace zm {
namespace {

TEST(Identification, TextBetweenCodeAndLineEnd) {
    struct Case {
        std::string reply;
        const char* id;
    };
    const std::vector<Case> cases = {
        {"<03 THERMOSTAT KT8800 v2.1;\r\n", "THERMOSTAT KT8800 v2.1"},
        {">03 \r<03 KT8800\r\n", "KT8800"},
        {"junk\r\n>03 <03 after an early line end\r\n", "after an early line end"},  // looked for from ">03 " on
        {"\r\n<03 too late\r\n", ""},  // line end before "<03 "
        {"<03 no line end", ""},
        {"03 KT8800\r\n", ""},
        {"<03 ;;\r\n", ""},
        {"<03 " + std::string(40, 'A') + "\r\n", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},  // 31 characters
        {"<0;3 semicolons are removed first\r\n", "semicolons are removed first"},
    };
    for (const auto& c : cases) EXPECT_EQ(parseIdentification(c.reply), c.id) << c.reply;
}

}  // namespace
}  // namespace zm
