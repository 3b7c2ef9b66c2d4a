/*
 * Tests how picking a tool drives the limits tab and the tool settings. The fixture ticks two
 * checks, records the chosen tool as the owner, and gives the selector a callback that returns
 * that owner, so the selector can read the tool in use. Selecting the fan blanks and disables
 * every box but keeps the limit flags, and selecting another tool afterwards brings the marks back
 * from those flags. Further cases cover the polarity check, the two-stage cooler mode, leaving the
 * fan with the thermostat window open, which tool picture shows, and reading the heater period and
 * fan timers.
 */
#include "limits/ToolSelector.h"

#include <gtest/gtest.h>

namespace zm::limits {
namespace {

constexpr CoolerMode kSingleStage = CoolerMode::SingleStage;

class ToolSelection : public ::testing::Test {
protected:
    ToolSelection() {
        tab.setBoxChecked(Check::Resistance, true);
        tab.setBoxChecked(Check::Tconst, true);
    }
    // Records the tool as the run session does when the menu picks one.
    ToolSelectionEffects select(Tool tool, CoolerMode mode, bool thermostatWindowVisible) {
        // The owner is set before the call, so the selector's callback already returns the new
        // tool while select runs.
        owner = tool;
        return tools.select(tool, mode, thermostatWindowVisible);
    }
    LimitsTabModel tab;
    Tool owner = Tool::None;
    // Declared after tab and owner, so both exist when the selector is built with a reference to
    // the tab and a lambda reading owner.
    ToolSelector tools{tab, [this] { return owner; }};
};

TEST_F(ToolSelection, PolarityCheckIsOnExactlyWithTheHeater) {
    select(Tool::Heater, kSingleStage, false);
    EXPECT_EQ(tools.activeTool(), Tool::Heater);
    EXPECT_TRUE(tools.polarityCheck());
    select(Tool::Fan, kSingleStage, false);
    EXPECT_FALSE(tools.polarityCheck());
    select(Tool::Heater, kSingleStage, false);
    select(Tool::None, kSingleStage, false);
    EXPECT_FALSE(tools.polarityCheck());
}

TEST_F(ToolSelection, FanClearsMarksDisablesTheTabAndNoneRestoresThem) {
    select(Tool::Fan, kSingleStage, false);
    EXPECT_EQ(tools.activeTool(), Tool::Fan);
    EXPECT_FALSE(tab.tabEnabled());
    EXPECT_EQ(tab.tabImage(), kTabImageNoChecks);
    for (Check c : kAllChecks) {
        EXPECT_FALSE(tab.row(c).boxChecked);
        EXPECT_FALSE(tab.row(c).boxEnabled);
        EXPECT_FALSE(tab.row(c).editsEnabled);
    }
    // The flags survive, so the hand-over logic still knows them.
    EXPECT_TRUE(tab.limits()[Check::Resistance].enabled);
    EXPECT_TRUE(tab.limits()[Check::Tconst].enabled);

    select(Tool::None, kSingleStage, false);
    EXPECT_EQ(tools.activeTool(), Tool::None);
    EXPECT_TRUE(tab.tabEnabled());
    EXPECT_EQ(tab.tabImage(), kTabImageChecksActive);
    for (Check c : kAllChecks) {
        const bool on = c == Check::Resistance || c == Check::Tconst;
        EXPECT_EQ(tab.row(c).boxChecked, on);
        EXPECT_EQ(tab.row(c).editsEnabled, on);
        EXPECT_TRUE(tab.row(c).boxEnabled);
    }
    // The click handling is attached again.
    tab.setBoxChecked(Check::Resistance, false);
    EXPECT_FALSE(tab.limits()[Check::Resistance].enabled);
}

TEST_F(ToolSelection, RestoredTabWithoutChecksShowsTheNoChecksImage) {
    // Both checks are cleared before the fan is picked, so on the return to the heater no flag is
    // on and the no-checks picture shows.
    tab.setBoxChecked(Check::Resistance, false);
    tab.setBoxChecked(Check::Tconst, false);
    select(Tool::Fan, kSingleStage, false);
    select(Tool::Heater, kSingleStage, false);
    EXPECT_EQ(tab.tabImage(), kTabImageNoChecks);
}

TEST_F(ToolSelection, TwoStageKeepsTheDTmaxBoxDisabled) {
    // Z stays enabled except under the fan, which disables every box; DTmax stays disabled in
    // two-stage mode whichever tool is picked.
    for (Tool t : {Tool::None, Tool::Heater, Tool::Fan}) {
        select(t, CoolerMode::TwoStage, false);
        EXPECT_FALSE(tab.row(Check::DTmax).boxEnabled);
        EXPECT_EQ(tab.row(Check::Z).boxEnabled, t != Tool::Fan);
    }
}

TEST_F(ToolSelection, LeavingTheFanWithTheThermostatWindowOpenTakesTheThermostatOutOfUse) {
    // Only the step away from the fan while the thermostat window is visible asks to take the
    // thermostat out of use; entering the fan does not.
    EXPECT_FALSE(select(Tool::Fan, kSingleStage, true).takeThermostatOutOfUse);
    EXPECT_TRUE(select(Tool::Heater, kSingleStage, true).takeThermostatOutOfUse);
    EXPECT_FALSE(select(Tool::None, kSingleStage, false).takeThermostatOutOfUse);
}

TEST(ToolImages, AtMostOnePictureShows) {
    struct Case {
        Tool tool;
        bool thermostat;
        ToolImages expected;
    };
    // None shows no picture even with the thermostat flag on, the heater shows its own, and the
    // fan shows one of two pictures depending on the thermostat flag.
    const Case cases[] = {
        {Tool::None, true, {false, false, false}},   {Tool::Heater, false, {true, false, false}},
        {Tool::Fan, true, {false, true, false}},     {Tool::Fan, false, {false, false, true}},
    };
    for (const Case& c : cases) {
        const ToolImages images = toolImages(c.tool, c.thermostat);
        EXPECT_EQ(images.heater, c.expected.heater);
        EXPECT_EQ(images.fan, c.expected.fan);
        EXPECT_EQ(images.fanRed, c.expected.fanRed);
    }
}

TEST(ToolProperties, HeaterPeriodAcceptsOnlyAPositiveWholeNumber) {
    struct Case {
        const char* text;
        int expected;
    };
    // Anything but a whole number above zero gives back the fallback of 8: a fraction, text, an
    // empty string, zero, a negative, or a value too big for int. Surrounding spaces are accepted.
    const Case cases[] = {{"12", 12}, {" 5 ", 5}, {"2.5", 8}, {"abc", 8}, {"", 8},
                          {"0", 8},   {"-3", 8},  {"99999999999", 8}};
    for (const Case& c : cases) EXPECT_EQ(heaterPeriodFromInput(c.text, 8), c.expected) << c.text;
}

TEST(ToolProperties, PropertiesSetThePolarityCheckPeriodFromTheHeaterPeriod) {
    LimitsTabModel tab;
    ToolSelector tools(tab, [] { return Tool::None; });
    // The polarity check period follows the heater timer, here 10.
    tools.loadTimers({10, 20, 40});
    EXPECT_EQ(tools.polarityCheckPeriod(), 10);
    tools.finishHeaterProperties("15");
    EXPECT_EQ(tools.timers().heaterSec, 15);
    EXPECT_EQ(tools.polarityCheckPeriod(), 15);
    // Text that is not a number leaves the polarity check period at its last value of 15.
    tools.finishHeaterProperties("fifteen");
    EXPECT_EQ(tools.polarityCheckPeriod(), 15);

    // Fan and setpoint seconds are truncated, not rounded: 42.9 gives 42 and 120.7 gives 120.
    tools.finishFanProperties(42.9, 120.7);
    EXPECT_EQ(tools.timers().fanSec, 42);
    EXPECT_EQ(tools.timers().setpointSec, 120);
}

}  // namespace
}  // namespace zm::limits
