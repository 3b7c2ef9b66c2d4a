/*
 * Drives ToolController through the tools menu and the image panel, with hooks that return fixture
 * fields and record what the dialogs were shown. The ToolSelector learns the active tool only
 * through a lambda over activeTool, which the toolSelected connection updates, so selector state
 * follows the controller through that signal. Selecting the fan disables and clears the limit
 * checks and the limits tab; selecting None restores the checks that were on before. Resistance
 * and Z are checked after the controller exists, so every test starts from those two active
 * limits.
 */
#include "app/tools/ToolController.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTabBar>
#include <gtest/gtest.h>

#include "app/limits/LimitsTab.h"

namespace zm::app {
namespace {

using limits::Check;

class ToolFixture : public ::testing::Test {
protected:
    ToolFixture() {
        tab = new LimitsTab(model);
        tabs.addTab(tab, kLimitsTabTitle);
        QObject::connect(tab, &LimitsTab::stateChanged, &tabs, [this] { tab->applyToTabs(&tabs); });
        menu = buildToolsMenu(&options);
        ToolController::Hooks hooks;
        hooks.coolerMode = [this] { return coolerMode; };
        hooks.thermostatInUse = [this] { return thermostatInUse; };
        // Records the default text the period box would show and answers with whatever the test
        // put in typedPeriod.
        hooks.askHeaterPeriod = [this](const QString& defaultText) {
            shownDefault = defaultText;
            return typedPeriod;
        };
        // Records the fan and setpoint times offered and always answers 55 and 95 seconds.
        hooks.editFanTimes = [this](int fan, int setpoint) {
            shownFanTimes = {fan, setpoint};
            return std::pair<double, double>(55.0, 95.0);
        };
        controller = std::make_unique<ToolController>(selector, menu, &images, hooks);
        QObject::connect(controller.get(), &ToolController::toolSelected, [this](Tool tool) { activeTool = tool; });
        tab->checkBox(Check::Resistance)->setChecked(true);
        tab->checkBox(Check::Z)->setChecked(true);
    }

    limits::LimitsTabModel model;
    // The tool's owner, as the run session records the controller's choice.
    Tool activeTool = Tool::None;
    // Declared after model and activeTool, so both exist when the selector is built and when its
    // lambda first reads activeTool.
    limits::ToolSelector selector{model, [this] { return activeTool; }};
    QTabWidget tabs;
    LimitsTab* tab = nullptr;
    QMenu options;
    ToolsMenu menu;
    ToolImagesPanel images;
    std::unique_ptr<ToolController> controller;
    CoolerMode coolerMode = CoolerMode::SingleStage;
    bool thermostatInUse = false;
    QString typedPeriod;
    QString shownDefault;
    std::pair<int, int> shownFanTimes{};
};

TEST_F(ToolFixture, MenuHasTheThreeNamedRadioItemsAndProperties) {
    EXPECT_EQ(menu.menu->title(), "Additional Tools");
    EXPECT_EQ(menu.item(Tool::None)->text(), "None");
    EXPECT_EQ(menu.item(Tool::None)->objectName(), "None_");
    EXPECT_EQ(menu.item(Tool::Heater)->text(), "Heater");
    EXPECT_EQ(menu.item(Tool::Heater)->objectName(), "Heater_");
    EXPECT_EQ(menu.item(Tool::Fan)->text(), "Fan");
    EXPECT_EQ(menu.item(Tool::Fan)->objectName(), "Fan_");
    EXPECT_TRUE(menu.item(Tool::None)->isChecked());
    EXPECT_EQ(menu.properties->text(), "Properties");
    EXPECT_FALSE(menu.hiddenHeaterMenu->menuAction()->isVisible());
    EXPECT_EQ(images.toolTip(), "Show Properties");
    // The properties image is a fixed 68×67 pixels.
    EXPECT_EQ(images.size(), QSize(68, 67));
}

// The items are reached by their tool, and each selects that tool.
TEST_F(ToolFixture, EachToolItemSelectsItsTool) {
    // Heater is selected twice, once after Fan and once after None, so each switch between tools
    // is exercised in both directions.
    for (Tool tool : {Tool::Fan, Tool::Heater, Tool::None, Tool::Heater}) {
        menu.item(tool)->trigger();
        EXPECT_EQ(selector.activeTool(), tool) << toolCode(tool);
        EXPECT_TRUE(menu.item(tool)->isChecked()) << toolCode(tool);
    }
}

TEST_F(ToolFixture, FanDisablesTheLimitsAndNoneRestoresTheMarks) {
    QSignalSpy chosen(controller.get(), &ToolController::toolSelected);
    menu.item(Tool::Fan)->trigger();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<Tool>(), Tool::Fan);
    // The fan unchecks and disables the limit boxes, disables tab 0 and resets its image to "no
    // checks".
    EXPECT_FALSE(tab->checkBox(Check::Resistance)->isChecked());
    EXPECT_FALSE(tab->checkBox(Check::Z)->isEnabled());
    EXPECT_FALSE(tabs.isTabEnabled(0));
    EXPECT_EQ(tabs.tabBar()->tabData(0).toInt(), limits::kTabImageNoChecks);
    EXPECT_TRUE(images.imgFanRed()->isVisibleTo(&images));
    EXPECT_FALSE(images.imgHeater()->isVisibleTo(&images));

    menu.item(Tool::None)->trigger();
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.at(1).at(0).value<Tool>(), Tool::None);
    // None brings back exactly the boxes that were checked before the fan; Tconst was never on, so
    // it stays off.
    EXPECT_TRUE(tab->checkBox(Check::Resistance)->isChecked());
    EXPECT_TRUE(tab->checkBox(Check::Z)->isChecked());
    EXPECT_FALSE(tab->checkBox(Check::Tconst)->isChecked());
    EXPECT_TRUE(tabs.isTabEnabled(0));
    EXPECT_EQ(tabs.tabBar()->tabData(0).toInt(), limits::kTabImageChecksActive);
    EXPECT_FALSE(images.imgFanRed()->isVisibleTo(&images));
}

TEST_F(ToolFixture, HeaterTurnsThePolarityCheckOnAndShowsItsPicture) {
    menu.item(Tool::Heater)->trigger();
    EXPECT_TRUE(selector.polarityCheck());
    EXPECT_TRUE(menu.item(Tool::Heater)->isChecked());
    EXPECT_TRUE(images.imgHeater()->isVisibleTo(&images));
    // Calling selectTool directly also moves the menu's check and clears the polarity check.
    controller->selectTool(Tool::None);
    EXPECT_FALSE(selector.polarityCheck());
    EXPECT_TRUE(menu.item(Tool::None)->isChecked());
}

TEST_F(ToolFixture, HeaterPeriodBoxKeepsThePeriodOnANonInteger) {
    controller->selectTool(Tool::Heater);
    typedPeriod = "12";
    // Clicking the image and triggering Properties both open the period box, whose default is the
    // current period: 8 at first, then 12.
    emit images.clicked();
    EXPECT_EQ(shownDefault, "8");
    EXPECT_EQ(selector.timers().heaterSec, 12);
    typedPeriod = "12.5";
    menu.properties->trigger();
    EXPECT_EQ(shownDefault, "12");
    // "12.5" is not an integer, so the period stays 12 and the polarity-check period follows the
    // same value.
    EXPECT_EQ(selector.timers().heaterSec, 12);
    EXPECT_EQ(selector.polarityCheckPeriod(), 12);
}

TEST_F(ToolFixture, FanPropertiesTakeBothTimesBack) {
    controller->selectTool(Tool::Fan);
    menu.properties->trigger();
    // The fan dialog is offered 8 and 30 seconds, and both returned times, 55 and 95, are stored.
    EXPECT_EQ(shownFanTimes, (std::pair<int, int>(8, 30)));
    EXPECT_EQ(selector.timers().fanSec, 55);
    EXPECT_EQ(selector.timers().setpointSec, 95);
}

TEST_F(ToolFixture, TwoStageKeepsTheDTmaxBoxDisabled) {
    // In two-stage mode the DTmax box stays disabled even with the heater selected, while Z
    // remains enabled.
    coolerMode = CoolerMode::TwoStage;
    controller->selectTool(Tool::Heater);
    EXPECT_FALSE(tab->checkBox(Check::DTmax)->isEnabled());
    EXPECT_TRUE(tab->checkBox(Check::Z)->isEnabled());
}

}  // namespace
}  // namespace zm::app
