/*
 * Exercises the limits tab model. Ticking a check's box turns on that check's limit flag, unlocks
 * its edit fields and switches the tab picture, which shows the checks-active image while any
 * check is still on. After click handling is detached, a box changes only its own mark. Limits
 * loaded later take their values, while the flags set by the boxes stay.
 */
#include "limits/LimitsTabModel.h"

#include <gtest/gtest.h>

namespace zm::limits {
namespace {

TEST(LimitsTabModel, ClickSetsTheFlagEditsAndTabImage) {
    LimitsTabModel tab;
    int changes = 0;
    tab.onChanged = [&] { ++changes; };
    EXPECT_EQ(tab.tabImage(), kTabImageNoChecks);

    tab.setBoxChecked(Check::Z, true);
    EXPECT_TRUE(tab.limits()[Check::Z].enabled);
    EXPECT_TRUE(tab.row(Check::Z).editsEnabled);
    EXPECT_EQ(tab.tabImage(), kTabImageChecksActive);
    // onChanged only has to fire at least once here, not a set number of times.
    EXPECT_GT(changes, 0);

    tab.setBoxChecked(Check::Tconst, true);
    tab.setBoxChecked(Check::Z, false);
    EXPECT_EQ(tab.tabImage(), kTabImageChecksActive) << "one check still on";
    tab.setBoxChecked(Check::Tconst, false);
    EXPECT_EQ(tab.tabImage(), kTabImageNoChecks) << "last check off";
    EXPECT_FALSE(tab.row(Check::Tconst).editsEnabled);
    EXPECT_FALSE(tab.limits().anyEnabled());
}

TEST(LimitsTabModel, DetachedBoxesChangeOnlyTheirMarks) {
    LimitsTabModel tab;
    tab.setBoxChecked(Check::Resistance, true);
    tab.detachClickHandling();
    tab.setBoxChecked(Check::Resistance, false);
    EXPECT_FALSE(tab.row(Check::Resistance).boxChecked);
    EXPECT_TRUE(tab.limits()[Check::Resistance].enabled);
    EXPECT_TRUE(tab.row(Check::Resistance).editsEnabled);
}

TEST(LimitsTabModel, EditsStoreLimitsAndLoadedLimitsKeepFlags) {
    LimitsTabModel tab;
    tab.setBoxChecked(Check::DTmax, true);
    tab.setLimit(Check::DTmax, Bound::Min, 65.0);
    tab.setLimit(Check::DTmax, Bound::Max, 70.5);
    EXPECT_DOUBLE_EQ(tab.limits()[Check::DTmax].min, 65.0);
    EXPECT_DOUBLE_EQ(tab.limits()[Check::DTmax].max, 70.5);

    LimitSet loaded;
    // The loaded flag is false but the box set it true above; the tab keeps its own flag and takes
    // only the min and max.
    loaded[Check::DTmax] = {false, 1.0, 2.0};
    tab.setLimitValues(loaded);
    EXPECT_TRUE(tab.limits()[Check::DTmax].enabled);
    EXPECT_DOUBLE_EQ(tab.limits()[Check::DTmax].max, 2.0);
}

}  // namespace
}  // namespace zm::limits
