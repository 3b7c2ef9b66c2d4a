// The user guide names the range and default of the times the Properties
// window edits; they must be those the program reads "Parameters.ini" with.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "settings/SettingsKeys.h"

namespace zm::settings {
namespace {

std::string guideText() {
    std::ifstream in(ZM_USER_GUIDE);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct GuideSetting {
    const char* caption;  // as the guide quotes the window
    IntKey key;
};

const GuideSetting kGuideSettings[] = {
    {"Setpoint stabilization [sec]:", kTimerSetpointSec},
    {"Fan stabiliztion [sec]:", kTimerFanSec},
};

TEST(UserGuide, StatesTheRangeAndDefaultOfEachStabilizationTime) {
    const std::string guide = guideText();
    ASSERT_FALSE(guide.empty()) << ZM_USER_GUIDE;
    for (const GuideSetting& s : kGuideSettings) {
        SCOPED_TRACE(s.caption);
        const std::size_t at = guide.find(std::string("\"") + s.caption + "\"");
        ASSERT_NE(at, std::string::npos);
        // The parenthesis after the caption: "(MIN to MAX s[, default N])".
        std::smatch m;
        const std::string after = guide.substr(at, 120);
        ASSERT_TRUE(std::regex_search(after, m, std::regex(R"(\((\d+) to (\d+) s(, default (\d+))?\))")));
        EXPECT_EQ(std::stoi(m[1]), s.key.min);
        EXPECT_EQ(std::stoi(m[2]), s.key.max);
        if (m[4].matched) {
            EXPECT_EQ(std::stoi(m[4]), s.key.fallback);
        }
    }
}

TEST(UserGuide, SaysTheDefaultStabilizationWhereItEstimatesTheRunTime) {
    const std::string guide = guideText();
    const std::string stated = "default stabilization time of " + std::to_string(kTimerSetpointSec.fallback) + " s";
    EXPECT_NE(guide.find(stated), std::string::npos);
    EXPECT_EQ(guide.find("15 minutes"), std::string::npos);
}

}  // namespace
}  // namespace zm::settings
