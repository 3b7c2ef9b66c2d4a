/*
 * Tests the limits tab against a real LimitsTabModel inside a QTabWidget. Check boxes switch their
 * edits and labels, edits write into the model, and values loaded into the model appear in the
 * edits. Enter walks focus across the enabled edits, and the grid's fail marking colours cells
 * from the model's limits. The fixture puts a plain tab at index 0 so the limits tab sits at index
 * 1, and re-applies the tab image on every stateChanged, so tabImage() always reflects the latest
 * state.
 */
#include "app/limits/LimitsTab.h"

#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include "app/limits/GridFailMarking.h"
#include "app/widgets/ChannelGrid.h"
#include "limits/PassFailMask.h"

namespace zm::app {
namespace {

using limits::Bound;
using limits::Check;

class LimitsTabFixture : public ::testing::Test {
protected:
    LimitsTabFixture() {
        tabs.addTab(new QWidget, "Corrections");
        // The model is declared before the tab widget, so the tab widget, and with it this tab, is
        // destroyed while the model the tab was built on still exists.
        tab = new LimitsTab(model);
        tabs.addTab(tab, kLimitsTabTitle);
        QObject::connect(tab, &LimitsTab::stateChanged, &tabs, [this] { tab->applyToTabs(&tabs); });
        tab->applyToTabs(&tabs);
    }
    // The tab image is kept as the tab's data at index 1, compared against the kTabImage
    // constants.
    int tabImage() const { return tabs.tabBar()->tabData(1).toInt(); }

    limits::LimitsTabModel model;
    QTabWidget tabs;
    LimitsTab* tab = nullptr;
};

TEST_F(LimitsTabFixture, ControlsCarryTheirNamesAndCaptions) {
    EXPECT_EQ(tab->checkBox(Check::Resistance)->objectName(), "cbCheckR");
    EXPECT_EQ(tab->checkBox(Check::DTmax)->text(), QString::fromUtf8("∆Tmax"));
    EXPECT_EQ(tab->checkBox(Check::Tconst)->text(), "Tconst");
    EXPECT_EQ(tab->edit(Check::Z, Bound::Max)->objectName(), "edZMax");
    EXPECT_EQ(tab->label(Check::DTmax, Bound::Min)->text(), "Min");
    EXPECT_EQ(tab->label(Check::DTmax, Bound::Max)->objectName(), "LabelDT2");
}

TEST_F(LimitsTabFixture, ClickingABoxSwitchesItsEditsAndTheTabImage) {
    EXPECT_EQ(tabImage(), limits::kTabImageNoChecks);
    EXPECT_FALSE(tab->edit(Check::Z, Bound::Min)->isEnabled());

    tab->checkBox(Check::Z)->click();  // as the operator clicks it
    EXPECT_TRUE(model.limits()[Check::Z].enabled);
    EXPECT_TRUE(tab->edit(Check::Z, Bound::Min)->isEnabled());
    EXPECT_TRUE(tab->label(Check::Z, Bound::Max)->isEnabled());
    EXPECT_EQ(tabImage(), limits::kTabImageChecksActive);

    // The image stays "active" while any box is checked and falls back to "no checks" only when
    // the last one is cleared, as the next three steps show.
    tab->checkBox(Check::Resistance)->setChecked(true);
    tab->checkBox(Check::Z)->setChecked(false);
    EXPECT_EQ(tabImage(), limits::kTabImageChecksActive);
    tab->checkBox(Check::Resistance)->setChecked(false);
    EXPECT_EQ(tabImage(), limits::kTabImageNoChecks);
    EXPECT_FALSE(tab->edit(Check::Resistance, Bound::Max)->isEnabled());
}

TEST_F(LimitsTabFixture, EditsStoreTheirLimitsAndLoadedLimitsAreShown) {
    tab->checkBox(Check::Resistance)->setChecked(true);
    QDoubleSpinBox* max = tab->edit(Check::Resistance, Bound::Max);
    // Selecting all first makes the typed "1.2" replace the edit's current value instead of being
    // inserted into it.
    max->selectAll();
    QTest::keyClicks(max, "1.2");
    EXPECT_DOUBLE_EQ(model.limits()[Check::Resistance].max, 1.2);

    limits::LimitSet loaded;
    loaded[Check::DTmax] = {false, 65.0, 70.0};
    // The loaded DTmax limit is disabled, yet its values are still shown in both edits.
    model.setLimitValues(loaded);
    EXPECT_DOUBLE_EQ(tab->edit(Check::DTmax, Bound::Min)->value(), 65.0);
    EXPECT_DOUBLE_EQ(tab->edit(Check::DTmax, Bound::Max)->value(), 70.0);
}

TEST_F(LimitsTabFixture, EnterMovesToTheNextEnabledLimitSoTheNextValueGoesThere) {
    tab->checkBox(Check::Resistance)->setChecked(true);
    tab->checkBox(Check::Z)->setChecked(true);  // dTmax stays off: its edits are skipped
    tabs.setCurrentWidget(tab);
    tabs.show();
    // Keyboard focus is only delivered to an active window, so the test waits for activation
    // before typing.
    QApplication::setActiveWindow(&tabs);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tabs));
    QDoubleSpinBox* rMin = tab->edit(Check::Resistance, Bound::Min);
    rMin->setFocus();
    rMin->selectAll();
    // The operator's keys go to the focused field.
    auto type = [](const char* text) {
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    // Focus goes R min, R max, Z min, Z max, then wraps to R min; the DTmax edits are skipped
    // because their box is off.
    type("1.5");
    EXPECT_EQ(QApplication::focusWidget(), tab->edit(Check::Resistance, Bound::Max));
    type("2.5");
    EXPECT_EQ(QApplication::focusWidget(), tab->edit(Check::Z, Bound::Min));
    type("3");
    type("4");
    // From the last enabled field back to the first.
    EXPECT_EQ(QApplication::focusWidget(), rMin);
    EXPECT_DOUBLE_EQ(model.limits()[Check::Resistance].min, 1.5);
    EXPECT_DOUBLE_EQ(model.limits()[Check::Resistance].max, 2.5);
    EXPECT_DOUBLE_EQ(model.limits()[Check::Z].min, 3.0);
    EXPECT_DOUBLE_EQ(model.limits()[Check::Z].max, 4.0);
    // Enter also works with the keypad's Enter key.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), tab->edit(Check::Resistance, Bound::Max));
}

TEST_F(LimitsTabFixture, FailedChannelCellsAreMarkedInTheGrid) {
    ChannelGrid grid;
    tab->checkBox(Check::Resistance)->setChecked(true);
    model.setLimit(Check::Resistance, Bound::Min, 1.0);
    model.setLimit(Check::Resistance, Bound::Max, 1.2);
    bool polarityCheck = true;
    // The polarity flag is read through the lambda each time a colour is asked for, so flipping
    // polarityCheck later changes the colour without setting the marking again; the invariant
    // format makes "1.205" parse with a dot.
    grid.setFailMarking(limitsFailMarking(model, grid, [&] { return polarityCheck; }, NumberFormat::invariant()));
    grid.setCellText(1, 2, "1.205");
    grid.setCellText(1, 3, "1.200");
    grid.setCellText(11, 2, "NOK");
    // Two channels are marked failed starting from an empty mask; a failed cell is coloured only
    // when its shown number is outside 1.0–1.2 or its text is "NOK" with the polarity check on.
    grid.setPassFailMask(limits::withVerdict(limits::withVerdict(0, 1, limits::Verdict::Failed), 2,
                                             limits::Verdict::Failed));
    const QColor marked(240, 139, 134);
    EXPECT_EQ(grid.cellColor(1, 2), marked);
    EXPECT_NE(grid.cellColor(1, 3), marked) << "shown number inside the limits";
    EXPECT_EQ(grid.cellColor(11, 2), marked);
    polarityCheck = false;
    EXPECT_NE(grid.cellColor(11, 2), marked);
}

}  // namespace
}  // namespace zm::app
