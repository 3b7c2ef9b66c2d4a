// The limits, the additional tools and the pass/fail lamps in the main
// window, against the simulated Z-meter: the judgement after a real run, the
// mask on the instrument, the marked cells, the heater's polarity check and
// the fan's run commands.
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>

#include "common/Clock.h"
#include "WaitFor.h"
#include "app/limits/LimitsTab.h"
#include "app/main/DeviceSession.h"
#include "app/main/LimitsBinding.h"
#include "app/main/MainWindow.h"
#include "support/MainWindowDriver.h"
#include "support/SimulatedMainWindowTest.h"
#include "app/tools/ToolsMenu.h"
#include "app/widgets/ChannelGrid.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/ZMeterSimulator.h"

using namespace zm;
using namespace zm::app;
using device::ZMeterSimulator;
using limits::Bound;
using limits::Check;

namespace {

// Compared exactly with pixels from the grabbed grid.
const QColor kMarked(240, 139, 134);

}  // namespace

// Channel 1 holds a 1.5 Ohm module, channel 2 a 3.0 Ohm module; the other
// channels are open, so they are never judged.
class MainWindowLimitsTest : public SimulatedMainWindowTest {
protected:
    // All ten channels are set open first, then channels 0 and 1 get modules, so the loop does not
    // overwrite them. The model is attached before the window opens, so the first scan finds it.
    void SetUp() override {
        ZMeterSimulator::Module open;
        open.connection = ZMeterSimulator::Connection::Open;
        for (int ch = 0; ch < 10; ++ch) model->setModule(ch, open);
        model->setModule(0, module(1.5));
        model->setModule(1, module(3.0));
        backend->attach(model);
        ASSERT_NO_FATAL_FAILURE(openWindow());
        driver->answerCancelQuestion([] { return true; });
        ASSERT_NO_FATAL_FAILURE(waitUntilConnected());
        // 1 s at 20 ms gives N = 1 × 1000 / 20 = 50, so each polarity holds 51 samples and the
        // runs stay short.
        driver->widgets().curEdit->setValue(10);
        driver->widgets().measuringTimeEdit->setValue(1);
        driver->widgets().timeStepEdit->setValue(20);
    }

    // A module with the given resistance and a 0.2 s time constant.
    static ZMeterSimulator::Module module(double ohm) {
        ZMeterSimulator::Module m;
        m.resistanceOhm = ohm;
        m.timeConstantS = 0.2;
        return m;
    }
    LimitsTab& tab() { return *driver->limits().tab(); }
    // The bounds are set before the box, and the box is clicked only when its state differs from
    // `on`, so a click never flips it back.
    void setCheck(Check check, bool on, double min, double max) {
        tab().edit(check, Bound::Min)->setValue(min);
        tab().edit(check, Bound::Max)->setValue(max);
        if (tab().checkBox(check)->isChecked() != on) tab().checkBox(check)->click();
    }
    void runToEnd(bool resistanceMode = false) {
        form->menus().resistanceMode->setChecked(resistanceMode);
        form->onMeasureClicked();
        // The run has ended once the button text returns to "Measure".
        ASSERT_TRUE(QTest::qWaitFor([&] { return driver->widgets().measureBtn->text() == QStringLiteral("Measure"); }, kRunTimeoutMs));
    }
    // Indicator commands the instrument received, without the zero mask
    // that opens every run.
    std::vector<std::string> verdictCommands() const {
        std::vector<std::string> found;
        // rfind(..., 0) == 0 tests that the command starts with "l1 ".
        for (const auto& c : model->commandLog())
            if (c.rfind("l1 ", 0) == 0 && c != "l1 00000") found.push_back(c);
        return found;
    }
    QColor cellColour(int column, int row) {
        ChannelGrid* grid = driver->widgets().grid;
        const QImage image = grid->grab().toImage();
        const QRect cell = grid->cellRect(column, row);
        // Samples 2 pixels inside the cell's bottom-left corner.
        return image.pixelColor(cell.left() + 2, cell.bottom() - 2);
    }
};

TEST_F(MainWindowLimitsTest, ChannelOnePassesChannelTwoFailsMaskReachesTheInstrument) {
    // With limits 1.0 to 2.0, channel 1 (1.5 Ohm) passes and channel 2 (3.0 Ohm) fails, giving
    // mask 9 (0b1001) and exactly one verdict command.
    setCheck(Check::Resistance, true, 1.0, 2.0);
    runToEnd();
    EXPECT_EQ(verdictCommands(), std::vector<std::string>{"l1 00009"});
    EXPECT_EQ(model->lastIndicatorMask(), 9u);
    EXPECT_EQ(driver->widgets().grid->passFailMask(), 9u);
    // The failing channel's resistance is marked, the passing one's not,
    // and a column without an enabled check stays unmarked.
    EXPECT_EQ(cellColour(1, 2), kMarked);
    EXPECT_NE(cellColour(1, 1), kMarked);
    EXPECT_NE(cellColour(7, 2), kMarked);
}

TEST_F(MainWindowLimitsTest, NoIndicatorCommandAfterARunWithAllChecksOffEvenWithTheHeater) {
    // Heater timers are loaded before the heater is chosen, and choosing it turns the polarity
    // check on.
    driver->limits().selector().loadTimers({1, 8, 30});
    driver->limits().toolsMenu().item(Tool::Heater)->trigger();
    ASSERT_TRUE(driver->limits().selector().polarityCheck());
    runToEnd();
    EXPECT_TRUE(verdictCommands().empty());
    EXPECT_EQ(driver->widgets().grid->passFailMask(), 0u);
}

TEST_F(MainWindowLimitsTest, ResistanceModeChannelsAreNeverJudged) {
    setCheck(Check::Resistance, true, 1.0, 2.0);
    // Channel 2's 3.0 Ohm is outside the limits, yet nothing is judged in resistance mode.
    runToEnd(/*resistanceMode=*/true);
    EXPECT_EQ(model->lastIndicatorMask(), 0u);
    EXPECT_EQ(driver->widgets().grid->passFailMask(), 0u);
    EXPECT_NE(cellColour(1, 2), kMarked);
}

TEST_F(MainWindowLimitsTest, HeaterShowsNokForAReversedModuleAndFailsIt) {
    ZMeterSimulator::Module reversed = module(1.5);
    reversed.reversed = true;
    model->setModule(1, reversed);
    driver->limits().selector().loadTimers({1, 8, 30});
    driver->limits().toolsMenu().item(Tool::Heater)->trigger();
    EXPECT_TRUE(driver->limits().toolsMenu().item(Tool::Heater)->isChecked());
    setCheck(Check::Resistance, true, 1.0, 2.0);  // both resistances inside
    // Both resistances are inside the limits, so channel 2 fails only through the polarity check:
    // NOK in column 11, the same mask 9 as a resistance failure, and its resistance cell left
    // unmarked.
    runToEnd();
    const ChannelGrid* grid = driver->widgets().grid;
    EXPECT_EQ(grid->cellText(11, 1), QStringLiteral("OK"));
    EXPECT_EQ(grid->cellText(11, 2), QStringLiteral("NOK"));
    EXPECT_EQ(model->lastIndicatorMask(), 9u);
    EXPECT_EQ(cellColour(11, 2), kMarked);
    EXPECT_NE(cellColour(1, 2), kMarked);  // its resistance is inside
    EXPECT_GE(std::count(model->commandLog().begin(), model->commandLog().end(), "ht 1"), 1);
}

TEST_F(MainWindowLimitsTest, FanSwitchesTheOutputOnAndTakesTheLimitsAwayUntilNone) {
    setCheck(Check::Resistance, true, 1.0, 2.0);
    setCheck(Check::Z, true, 0.0, 5.0);
    const auto& menu = driver->limits().toolsMenu();
    QTabWidget* pages = driver->pageControl();
    const int page = pages->indexOf(&tab());

    // Choosing the fan switches the auxiliary output on: "ht 1" must be the last command the
    // instrument received.
    menu.item(Tool::Fan)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->heaterOn(); }, 5000));
    EXPECT_EQ(model->commandLog().back(), "ht 1");
    // The worker reports its state back once it has served the request.
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver->presenter().runCommand() != RunCommand::AuxiliaryOn; }, 20000));
    // Every check box is unticked and the limits tab is disabled while the fan runs, but the
    // stored enabled flags are kept.
    for (Check check : limits::kAllChecks) EXPECT_FALSE(tab().checkBox(check)->isChecked());
    EXPECT_FALSE(pages->isTabEnabled(page));
    EXPECT_TRUE(driver->limits().limits()[Check::Resistance].enabled) << "the flags keep their values";

    // Choosing None sends "ht 0" and ticks the boxes again from the kept flags: R and Z come back,
    // and dTmax stays off because it was never enabled.
    menu.item(Tool::None)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->heaterOn(); }, 20000));
    EXPECT_EQ(model->commandLog().back(), "ht 0");
    EXPECT_TRUE(pages->isTabEnabled(page));
    EXPECT_TRUE(tab().checkBox(Check::Resistance)->isChecked());
    EXPECT_TRUE(tab().checkBox(Check::Z)->isChecked());
    EXPECT_FALSE(tab().checkBox(Check::DTmax)->isChecked());
    EXPECT_TRUE(tab().edit(Check::Z, Bound::Max)->isEnabled());
}
