#include <gtest/gtest.h>

#include "setpoint/SetPointLoading.h"

namespace zm::setpoint {
namespace {

// One set point that is no number used to end the loading there: the set
// points after it were lost and nothing said why.
TEST(SetPointLoading, ALineThatIsNoNumberIsSkippedAndReportedTheOthersLoad) {
    const LoadedSetPoints loaded = loadSetPoints({
        {"S1", "25"},
        {"S2", "abc"},
        {"S3", "50"},
        {"S4", "-12,5"},
    });
    EXPECT_EQ(loaded.setPoints, (std::vector<double>{25, 50, -12.5}));
    ASSERT_EQ(loaded.skipped.size(), 1u);
    EXPECT_EQ(loaded.skipped[0].line, 2u);
    EXPECT_EQ(loaded.skipped[0].key, "S2");
    EXPECT_EQ(loaded.skipped[0].value, "abc");
    EXPECT_EQ(loaded.skipped[0].message(), "SetPoints: line 2 (S2=abc) is not a number and was skipped");
}

TEST(SetPointLoading, KeysTextAfterTheLastEqualsAndTenCharacters) {
    const LoadedSetPoints loaded = loadSetPoints({
        {"Enabled", "1"},          // key not beginning with S: not a set point
        {"s1", "10"},              // keys are matched without regard to case
        {"S2", "x=75"},            // the text after the last "="
        {"S3", "1234567890123"},   // the first ten characters
        {"S4", " 30.5 "},          // blanks around
        {"S5", ""},                // empty: skipped
        {"S6", "25 C"},            // trailing text: skipped
        {"S7", "12345678.9xyz"},   // cut to "12345678.9"
    });
    EXPECT_EQ(loaded.setPoints, (std::vector<double>{10, 75, 1234567890, 30.5, 12345678.9}));
    ASSERT_EQ(loaded.skipped.size(), 2u);
    EXPECT_EQ(loaded.skipped[0].line, 6u);
    EXPECT_EQ(loaded.skipped[0].key, "S5");
    EXPECT_EQ(loaded.skipped[1].line, 7u);
    EXPECT_EQ(loaded.skipped[1].key, "S6");
}

TEST(SetPointLoading, NoLinesNoSetPoints) {
    const LoadedSetPoints loaded = loadSetPoints({});
    EXPECT_TRUE(loaded.setPoints.empty());
    EXPECT_TRUE(loaded.skipped.empty());
}

}  // namespace
}  // namespace zm::setpoint
