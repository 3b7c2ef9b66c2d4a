/*
 * Checks the cooler-mode view helpers. For each mode it checks the text shown, the heat-sink
 * panel, the Joule heating term and the type section. It also checks the reference temperature
 * each preset gives, the list choice that stands for a temperature in tenths of a degree, and
 * which type-list entry is selected after a load or a reload.
 */
#include "limits/CoolerModeView.h"

#include <gtest/gtest.h>

namespace zm::limits {
namespace {

TEST(CoolerModeView, EachModeShowsItsTextPanelSectionAndJouleTerm) {
    struct Case {
        CoolerMode mode;
        const char* text;
        bool heatSink, joule;
        const char* section;
    };
    const Case cases[] = {
        {CoolerMode::SingleStage, "Mode : Single Stage", false, true, "1stage"},
        {CoolerMode::SingleStageHeatSink, "Mode : Single Stage + Heat Sink", true, true, "1stage"},
        {CoolerMode::TwoStage, "Mode : Two Stage", false, false, "2stage"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modeText(c.mode), c.text);
        EXPECT_EQ(heatSinkPanelVisible(c.mode), c.heatSink) << coolerModeCode(c.mode);
        EXPECT_EQ(jouleHeatingEnabled(c.mode), c.joule) << coolerModeCode(c.mode);
        EXPECT_EQ(typeSection(c.mode), c.section);
    }
    // A value outside the known modes gets empty text.
    EXPECT_EQ(modeText(CoolerMode{7}), "");
}

TEST(CoolerModeView, ReferenceTemperaturePresets) {
    EXPECT_DOUBLE_EQ(refTPresetValue(RefTPreset::Twenty, 23.4), 20.0);
    EXPECT_DOUBLE_EQ(refTPresetValue(RefTPreset::Thirty, 23.4), 30.0);
    EXPECT_DOUBLE_EQ(refTPresetValue(RefTPreset::Ambient, 23.4), 23.4);
    EXPECT_DOUBLE_EQ(refTPresetValue(RefTPreset::Ambient, 0.0), 0.0) << "no ambient report yet";
}

TEST(CoolerModeView, ChoiceIsTenthsOfADegree) {
    EXPECT_DOUBLE_EQ(refTFromChoice(235), 23.5);
    EXPECT_DOUBLE_EQ(refTFromChoice(200), 20.0);
    // Every choice from 0 to 1000, that is 0.0 to 100.0 degrees, must come back unchanged.
    for (int tenths = 0; tenths <= 1000; ++tenths)
        ASSERT_EQ(choiceFromRefT(refTFromChoice(tenths)), tenths);
    EXPECT_EQ(choiceFromRefT(25.56), 255) << "truncated";
}

TEST(CoolerModeView, TypeListSelection) {
    const std::vector<std::string> items = {"A-12", "Default", "default x", "TB-127"};
    // The entry "Default" at index 1 is selected, and a list without it selects nothing.
    EXPECT_EQ(selectionAfterLoad(items), 1u);
    EXPECT_EQ(selectionAfterLoad({"A", "B"}), std::nullopt);
    // A reload selects the entry with the earlier name, or nothing when that entry is gone.
    EXPECT_EQ(reselection(items, "TB-127"), 3u);
    EXPECT_EQ(reselection(items, "gone"), std::nullopt);
}

}  // namespace
}  // namespace zm::limits
