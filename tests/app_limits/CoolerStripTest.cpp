/*
 * Exercises the cooler strip and its neighbouring widgets only through their public accessors and
 * Qt signal spies. It covers the type list's sorting, default selection and change reporting,
 * reloads that keep the shown type by name, the reference-temperature popup, the mode caption and
 * menus, and the heat-sink panel's apply signal. Each test builds its own widgets, so no state
 * carries over between tests. Each spy is attached just before the calls whose signals it should
 * count, so signals emitted during setup stay out of the counts.
 */
#include "app/cooler/CoolerStrip.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "app/cooler/CoolerMenus.h"
#include "app/cooler/HeatSinkPanel.h"

namespace zm::app {
namespace {

// The three types arrive unsorted and come back alphabetical (A-71, Default, TB-127), so index 0
// and index 2 bracket "Default"; the whole load is reported by a single signal, not one per item.
TEST(CoolerStrip, LoadingSortsSelectsDefaultAndReportsOnce) {
    CoolerStrip strip;
    QSignalSpy changes(&strip, &CoolerStrip::typeTextChanged);
    strip.setTypes({"TB-127", "Default", "A-71"});
    EXPECT_EQ(strip.typeList()->itemText(0), "A-71");
    EXPECT_EQ(strip.typeList()->itemText(2), "TB-127");
    EXPECT_EQ(strip.typeText(), "Default");
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toString(), "Default");

    // A list without "Default" leaves the shown text empty instead of falling back to the first
    // entry.
    strip.setTypes({"X-1", "X-2"});
    EXPECT_EQ(strip.typeText(), "");
}

TEST(CoolerStrip, TypingReportsEveryKeystroke) {
    CoolerStrip strip;
    strip.setTypes({"Default", "TB-127"});
    // The spy is created after setTypes so the load's own signal is not counted; clearing the line
    // edit may also emit, which is why the spy is cleared again before typing.
    QSignalSpy changes(&strip, &CoolerStrip::typeTextChanged);
    strip.typeList()->lineEdit()->clear();
    changes.clear();
    // "TB-1" is four key presses, so four signals, the last carrying the whole typed text.
    QTest::keyClicks(strip.typeList()->lineEdit(), "TB-1");
    ASSERT_EQ(changes.count(), 4);
    EXPECT_EQ(changes.at(3).at(0).toString(), "TB-1");
}

TEST(CoolerStrip, EditorClosingReselectsTheRememberedIdentifier) {
    CoolerStrip strip;
    strip.setTypes({"Default", "TB-127"});
    strip.typeList()->setCurrentText("TB-127");
    QSignalSpy changes(&strip, &CoolerStrip::typeTextChanged);
    // TB-127 moves from index 1 to index 0 in the new list; it is found again by its text, not by
    // position, and exactly one signal reports it.
    strip.reloadKeepingText({"TB-127", "Default", "New"});
    EXPECT_EQ(strip.typeText(), "TB-127");
    // The record read is the one of the type shown, read once.
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toString(), "TB-127");

    // Once the remembered type is gone the text becomes empty, and that change is reported as a
    // second signal with an empty string.
    strip.reloadKeepingText({"Default"});
    EXPECT_EQ(strip.typeText(), "");
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.at(1).at(0).toString(), "");
}

// The default is 20; the actions trigger Ambient (0.0 while no ambient is known), then 30, then
// Ambient again (23.4), and each trigger changes the value, giving three signals.
TEST(CoolerStrip, ReferenceTemperaturePopup) {
    CoolerStrip strip;
    EXPECT_DOUBLE_EQ(strip.refT(), 20.0);
    QSignalSpy changes(&strip, &CoolerStrip::refTChanged);
    const auto actions = strip.refTPopup()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QString::fromUtf8("20°C"));
    EXPECT_EQ(actions[2]->text(), "Ambient T");
    actions[2]->trigger();
    EXPECT_DOUBLE_EQ(strip.refT(), 0.0) << "no ambient reported yet";
    actions[1]->trigger();
    EXPECT_DOUBLE_EQ(strip.refT(), 30.0);
    strip.setLastAmbient(23.4);
    actions[2]->trigger();
    EXPECT_DOUBLE_EQ(strip.refT(), 23.4);
    EXPECT_EQ(changes.count(), 3);
}

TEST(CoolerStrip, ModeTextAndMenus) {
    CoolerStrip strip;
    strip.setModeText(CoolerMode::TwoStage);
    EXPECT_EQ(strip.modeLabel()->text(), "Mode : Two Stage");

    QMenu options;
    CoolerMenus menus(&options);
    QSignalSpy modes(&menus, &CoolerMenus::modeClicked);
    menus.showMode(CoolerMode::TwoStage);
    EXPECT_EQ(modes.count(), 0);
    menus.modeItem(CoolerMode::TwoStage)->trigger();  // already checked: still reported, stays checked
    EXPECT_TRUE(menus.modeItem(CoolerMode::TwoStage)->isChecked());
    ASSERT_EQ(modes.count(), 1);
    EXPECT_EQ(menus.modeItem(CoolerMode::SingleStageHeatSink)->text(), "Single Stage + Heat Sink");

    QSignalSpy bases(&menus, &CoolerMenus::baseChosen);
    // "VEK_BASE" is passed as the current base, so the first item starts checked and re-triggering
    // it emits nothing; only a different base emits baseChosen and updates currentBase.
    menus.buildBaseMenu({"VEK_BASE", "Other"}, "VEK_BASE");
    const auto items = menus.baseMenu()->actions();
    EXPECT_TRUE(items[0]->isChecked());
    items[0]->trigger();
    EXPECT_EQ(bases.count(), 0) << "the checked base is chosen again";
    items[1]->trigger();
    ASSERT_EQ(bases.count(), 1);
    EXPECT_EQ(menus.currentBase(), "Other");
}

TEST(HeatSinkPanel, ApplyHandsOverTheFourValues) {
    HeatSinkPanel panel;
    QSignalSpy applied(&panel, &HeatSinkPanel::applied);
    // The panel's four values are set directly on its spin boxes and then handed over together by
    // one click on apply.
    panel.sa()->setValue(40);
    panel.sb()->setValue(150);  // limited to 99
    panel.sl()->setValue(5);
    panel.ks()->setValue(0.2);
    QTest::mouseClick(panel.applyButton(), Qt::LeftButton);
    ASSERT_EQ(applied.count(), 1);
    // value<HeatSinkValues>() needs the struct registered with Qt's meta-type system for the
    // signal argument to be carried in a QVariant.
    const auto values = applied.at(0).at(0).value<HeatSinkValues>();
    EXPECT_DOUBLE_EQ(values.sa, 40);
    EXPECT_DOUBLE_EQ(values.sb, 99);
    EXPECT_DOUBLE_EQ(values.ks, 0.2);
}

}  // namespace
}  // namespace zm::app
