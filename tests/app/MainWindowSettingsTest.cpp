// The main window with a user folder: the settings shown as loaded at
// start, the cooler modes and the type list from the TEC base, the per-type
// parameters, and the settings written at a measurement start and at exit.
#include <QDir>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "WaitFor.h"
#include "common/Clock.h"
#include "app/cooler/CoolerMenus.h"
#include "app/cooler/CoolerStrip.h"
#include "app/cooler/CorrectionsTab.h"
#include "app/cooler/HeatSinkPanel.h"
#include "app/limits/LimitsTab.h"
#include "app/main/CoolerBinding.h"
#include "app/main/DeviceSession.h"
#include "app/main/LimitsBinding.h"
#include "app/main/MainWindow.h"
#include "support/MainWindowDriver.h"
#include "support/SimulatedMainWindowTest.h"
#include "support/ModalMessages.h"
#include "app/tools/ToolsMenu.h"
#include "app/widgets/ChannelGrid.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/ZMeterSimulator.h"
#include "engine/WorkerData.h"
#include "history/HistoryTable.h"
#include "app/history/MainHistory.h"
#include "settings/IniFile.h"

using namespace zm;
using namespace zm::app;
using limits::Check;

namespace {

constexpr const char* kSingle = "30 30 30 30 0.8 254 1.4 1.4 1.6 1.75E-5 100 0.5";
constexpr const char* kTwo = "30 30 40 40 0.8 71 127 1.4 1.4 1.6 1.75E-5 100 0.5";

std::string read(const std::string& path, std::string_view section, std::string_view key) {
    return IniFile(path).load().value(section, key).value_or("<missing>");
}

std::string bytesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
    return file.readAll().toStdString();
}

}  // namespace

class MainWindowSettingsTest : public SimulatedMainWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(useUserFolder(QStringLiteral("zm-app-settings-")));
        write("vekltd.tec", std::string("[1stage]\nDefault=") + kSingle + "\nBig One=" + kSingle +
                                "\nPartial=30 30 30 30 0.8 * 1.4 1.4 1.6 1.75E-5 100 0.5\nABC=" + kSingle +
                                "\n[2stage]\nDefault=" + kTwo + "\nTS=" + kTwo + "\n");
    }
    void write(const char* name, const std::string& text) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
    }
    std::string settingsPath() const { return (folder + QStringLiteral("/Parameters.ini")).toStdString(); }
    void open() { openWindow(); }
    CoolerBinding& cooler() { return driver->cooler(); }
    QStringList typeItems() {
        QStringList items;
        for (int i = 0; i < cooler().strip()->typeList()->count(); ++i)
            items << cooler().strip()->typeList()->itemText(i);
        return items;
    }
};

TEST_F(MainWindowSettingsTest, NoSettingsFileStartsWithTheDefaults) {
    open();
    const MainFormWidgets& w = driver->widgets();
    EXPECT_EQ(w.curEdit->value(), 40);
    EXPECT_EQ(w.measuringTimeEdit->value(), 40);
    EXPECT_EQ(w.timeStepEdit->value(), 20);
    EXPECT_DOUBLE_EQ(cooler().strip()->refT(), 20.0);
    EXPECT_EQ(cooler().strip()->modeLabel()->text(), QStringLiteral("Mode : Single Stage"));
    EXPECT_EQ(cooler().strip()->typeText(), QStringLiteral("Default"));
    EXPECT_FALSE(cooler().heatSinkPanel()->isVisible());
    EXPECT_TRUE(cooler().correctionsTab()->choiceButton(0)->isChecked());
    for (int term = 0; term < 3; ++term) EXPECT_TRUE(cooler().correctionsTab()->termBox(term)->isChecked());
    EXPECT_TRUE(form->menus().autoAddHistory->isChecked());
    EXPECT_TRUE(form->menus().autoSaveHistory->isChecked());
    EXPECT_FALSE(form->menus().printStatistics->isChecked());
    EXPECT_TRUE(driver->limits().toolsMenu().item(Tool::None)->isChecked());
    EXPECT_FALSE(driver->limits().limits().anyEnabled());
}

TEST_F(MainWindowSettingsTest, StoredStateIsShownAndWrittenBackAtExit) {
    // The file sets almost every key the window knows, plus a [Custom] section it does not know.
    // The test checks each value in the widgets, changes a few through the UI, closes, and rereads
    // the file to see which values came from the widgets and which were kept as loaded.
    write("Parameters.ini",
          "[General]\nCoolerType=1\nCorrMode=1\nCoeffMode=101\nManualMode=0\nAutoAddHistory=0\nMode=2\n"
          "AutoSaveHistory=0\nPrint Statistics=1\n"
          "[Parameters]\nIcur=25\nTmeas=3\nT=40\nCheckR=1\nCheckDT=1\nActiveTool=1\nTimer_Heater_Sec=5\n"
          "CheckPolarity=0\nCheckPolarityTime=99\n"
          "[RefTemperature]\nChoice=235\n[Custom]\nKeep=me\n");
    open();
    const MainFormWidgets& w = driver->widgets();
    EXPECT_EQ(w.curEdit->value(), 25);
    // Stored T=40 is the value shown in the time step edit.
    EXPECT_EQ(w.timeStepEdit->value(), 40);
    // Choice is stored in tenths of a degree: 235 gives 23.5 °C, and the same value is in force in
    // the correction inputs.
    EXPECT_DOUBLE_EQ(cooler().strip()->refT(), 23.5);
    EXPECT_DOUBLE_EQ(driver->correctionInputs().referenceC, 23.5);
    // With CoolerType=1 the heat-sink mode is chosen, so both the mode label and the visible panel
    // show it.
    EXPECT_EQ(cooler().strip()->modeLabel()->text(), QStringLiteral("Mode : Single Stage + Heat Sink"));
    EXPECT_TRUE(cooler().heatSinkPanel()->isVisible());
    // CorrMode=1 picks the second correction choice and brings its operand button out;
    // ManualMode=0 gives the Addition operand.
    EXPECT_TRUE(cooler().correctionsTab()->choiceButton(1)->isChecked());
    EXPECT_FALSE(cooler().correctionsTab()->operandButton()->isHidden());
    // With CoeffMode=101 the middle term box is clear and the Joule heating flag is 0.
    EXPECT_FALSE(cooler().correctionsTab()->termBox(1)->isChecked());
    EXPECT_EQ(driver->correctionState().flags.jouleHeating, 0);
    EXPECT_EQ(driver->correctionState().operand, ManualOperand::Addition);
    EXPECT_FALSE(form->menus().autoAddHistory->isChecked());
    EXPECT_FALSE(form->menus().autoSaveHistory->isChecked());
    EXPECT_TRUE(form->menus().printStatistics->isChecked());
    // The stored tool is selected as if clicked; the polarity check and its
    // period follow the tool and the heater period, not their stored keys.
    EXPECT_TRUE(driver->limits().toolsMenu().item(Tool::Heater)->isChecked());
    // So the stored CheckPolarity=0 and CheckPolarityTime=99 lose: the check is on and its period
    // is Timer_Heater_Sec=5.
    EXPECT_TRUE(driver->limits().selector().polarityCheck());
    EXPECT_EQ(driver->limits().selector().polarityCheckPeriod(), 5);
    EXPECT_TRUE(driver->limits().tab()->checkBox(Check::Resistance)->isChecked());
    EXPECT_TRUE(driver->limits().tab()->checkBox(Check::DTmax)->isChecked());

    // These changes go through the widgets and menus, so the values written at close must come
    // from the UI, not from the file as loaded.
    w.curEdit->setValue(33);
    cooler().strip()->setRefT(25.5);
    // Going back to single stage is expected to write CoolerType=0.
    cooler().menus()->modeItem(CoolerMode::SingleStage)->trigger();
    // Triggering a checkable action toggles it: AutoSaveHistory goes 0 to 1, Print Statistics 1 to
    // 0.
    form->menus().autoSaveHistory->trigger();
    form->menus().printStatistics->trigger();
    // Closing is what writes the settings; everything below rereads the file from disk.
    form->close();

    const std::string path = settingsPath();
    EXPECT_EQ(read(path, "Parameters", "Icur"), "33");
    // T was not touched, so it is written back as loaded.
    EXPECT_EQ(read(path, "Parameters", "T"), "40");
    EXPECT_EQ(read(path, "General", "CoolerType"), "0");
    EXPECT_EQ(read(path, "General", "CorrMode"), "1");
    EXPECT_EQ(read(path, "General", "CoeffMode"), "101");
    EXPECT_EQ(read(path, "General", "ManualMode"), "0");
    EXPECT_EQ(read(path, "General", "Mode"), "2");
    EXPECT_EQ(read(path, "General", "AutoAddHistory"), "0");
    EXPECT_EQ(read(path, "General", "AutoSaveHistory"), "1");
    EXPECT_EQ(read(path, "General", "Print Statistics"), "0");
    // The 25.5 °C set on the strip is written in tenths as 255.
    EXPECT_EQ(read(path, "RefTemperature", "Choice"), "255");
    EXPECT_EQ(read(path, "Parameters", "ActiveTool"), "1");
    // The written polarity keys follow what the window showed (on, 5 s), not what the file held.
    EXPECT_EQ(read(path, "Parameters", "CheckPolarity"), "1");
    EXPECT_EQ(read(path, "Parameters", "CheckPolarityTime"), "5");
    EXPECT_EQ(read(path, "Parameters", "CheckR"), "1");
    // CheckZ was absent from the input yet is written, as 0.
    EXPECT_EQ(read(path, "Parameters", "CheckZ"), "0");
    // An unknown section and key pass through the rewrite unchanged.
    EXPECT_EQ(read(path, "Custom", "Keep"), "me");
}

// CoolerType=2 starts in two-stage mode. Although CheckDT=1 is stored, the DTmax check ends
// unticked, disabled and off in the limit set, while the stored CheckZ=1 is kept.
TEST_F(MainWindowSettingsTest, StoredTwoStageSwitchesTheDTmaxCheckOffAndDisablesIt) {
    write("Parameters.ini", "[General]\nCoolerType=2\n[Parameters]\nCheckDT=1\nCheckZ=1\n");
    open();
    LimitsTab* tab = driver->limits().tab();
    EXPECT_FALSE(tab->checkBox(Check::DTmax)->isChecked());
    EXPECT_FALSE(tab->checkBox(Check::DTmax)->isEnabled());
    EXPECT_FALSE(driver->limits().limits()[Check::DTmax].enabled);
    EXPECT_TRUE(tab->checkBox(Check::Z)->isChecked());
    // Two-stage mode lists only the names of the [2stage] section.
    EXPECT_EQ(typeItems(), (QStringList{"Default", "TS"}));
}

TEST_F(MainWindowSettingsTest, TwoStageModeLoadsItsTypesAndDisablesJouleHeating) {
    open();
    // The list is sorted, unlike the file order of Default, Big One, Partial, ABC.
    EXPECT_EQ(typeItems(), (QStringList{"ABC", "Big One", "Default", "Partial"}));
    // Passing through the heat-sink mode first lets the switch to two stage be seen hiding the
    // panel.
    cooler().menus()->modeItem(CoolerMode::SingleStageHeatSink)->trigger();
    EXPECT_TRUE(cooler().heatSinkPanel()->isVisible());
    cooler().menus()->modeItem(CoolerMode::TwoStage)->trigger();
    EXPECT_EQ(typeItems(), (QStringList{"Default", "TS"}));
    // After the reload the list selects "Default", which both sections hold.
    EXPECT_EQ(cooler().strip()->typeText(), QStringLiteral("Default"));
    EXPECT_FALSE(cooler().correctionsTab()->termBox(1)->isEnabled());
    EXPECT_FALSE(cooler().heatSinkPanel()->isVisible());
    EXPECT_EQ(cooler().strip()->modeLabel()->text(), QStringLiteral("Mode : Two Stage"));
    EXPECT_EQ(driver->correctionInputs().mode, CoolerMode::TwoStage);
    // The item already checked keeps its check and the mode.
    cooler().menus()->modeItem(CoolerMode::TwoStage)->trigger();
    EXPECT_TRUE(cooler().menus()->modeItem(CoolerMode::TwoStage)->isChecked());
    EXPECT_EQ(cooler().coolerMode(), CoolerMode::TwoStage);
}

// The type list is editable and matched against the base as typed: "AB" names no record, and only
// the full "ABC" gives a complete one.
TEST_F(MainWindowSettingsTest, TypingEnablesCorrectionsOnceTheTextMatchesACompleteRecord) {
    open();
    EXPECT_FALSE(driver->correctionInputs().geometryValid);  // "Default"
    QComboBox* list = cooler().strip()->typeList();
    list->lineEdit()->clear();
    QTest::keyClicks(list->lineEdit(), QStringLiteral("AB"));
    EXPECT_FALSE(driver->correctionInputs().geometryValid);
    QTest::keyClicks(list->lineEdit(), QStringLiteral("C"));
    EXPECT_TRUE(driver->correctionInputs().geometryValid);
    // ABC uses kSingle, whose ninth field, 1.6, is the value read as pellet height.
    EXPECT_DOUBLE_EQ(driver->correctionInputs().record.pelletHeight, 1.6);
}

// A base without "Default": every mode switch leaves the type list empty.
// The figures are then those of no cooler type, in the grid, on the
// Corrections tab and in the history, never those of the type shown before.
TEST_F(MainWindowSettingsTest, AnEmptyTypeListAfterAModeSwitchUsesNoRecord) {
    // The base is rewritten before the window opens, so neither section holds "Default". A
    // simulated meter is attached so that a real run produces figures to compare.
    write("vekltd.tec", std::string("[1stage]\nBig One=") + kSingle + "\n[2stage]\nTS=" + kTwo + "\n");
    backend->attach(std::make_shared<device::ZMeterSimulator>());
    open();
    // Measuring needs the connection, so the scan must end first.
    ZM_WAIT_FOR(driver->device().connected(), 60000);
    // With no "Default" the list starts with no type shown.
    EXPECT_EQ(cooler().strip()->typeText(), QString());
    cooler().strip()->typeList()->setCurrentText(QStringLiteral("Big One"));
    ASSERT_TRUE(driver->correctionInputs().geometryValid);

    // A short run: current 10, 2 s of measuring at a 20 ms step.
    driver->widgets().curEdit->setValue(10);
    driver->widgets().measuringTimeEdit->setValue(2);
    driver->widgets().timeStepEdit->setValue(20);
    form->onMeasureClicked();
    // The caption returns before the last results are reported, so the presenter's flag is waited
    // for too.
    ZM_WAIT_FOR(driver->widgets().measureBtn->text() == QStringLiteral("Measure") &&
                    !driver->presenter().resultsInProgress(),
                60000);
    ChannelGrid* grid = driver->widgets().grid;
    // Grid column read as Z in this test; grid row 1 is the first channel.
    constexpr int kZColumn = 7;
    const QString zOfBigOne = grid->cellText(kZColumn, 1);
    ASSERT_FALSE(zOfBigOne.isEmpty());
    // While a record is in force, the first correction button does not read "Default = 0", which
    // gives the later equality its meaning.
    ASSERT_NE(cooler().correctionsTab()->choiceButton(0)->text(), QStringLiteral("Default = 0"));

    // Each switch reloads the list from the base; with no "Default" in either section, the list
    // ends empty back in single stage.
    cooler().menus()->modeItem(CoolerMode::TwoStage)->trigger();
    cooler().menus()->modeItem(CoolerMode::SingleStage)->trigger();
    EXPECT_EQ(cooler().strip()->typeText(), QString());
    EXPECT_FALSE(driver->correctionInputs().geometryValid);
    // The record is reset to a default-constructed one rather than kept from "Big One".
    EXPECT_TRUE(driver->correctionInputs().record == CoolerRecord{});
    EXPECT_EQ(cooler().correctionsTab()->choiceButton(0)->text(), QStringLiteral("Default = 0"));
    const QString zOfNoType = grid->cellText(kZColumn, 1);
    // Z is recomputed from the same run with no record, so its text must differ from Big One's.
    EXPECT_NE(zOfNoType, zOfBigOne);

    form->addRunToHistory();
    const HistoryTable& history = form->history().table();
    const int lastRow = history.rowCount() - 1;
    // Column 12 holds the correction coefficient; with no record it is "1.00000".
    EXPECT_EQ(history.cell(12, lastRow), "1.00000") << "no coefficient of another type";
    // The history's last row is the last channel with figures.
    int lastMeasured = 10;
    while (lastMeasured > 1 && grid->cellText(kZColumn, lastMeasured).isEmpty()) --lastMeasured;
    EXPECT_EQ(QString::fromStdString(history.cell(kZColumn, lastRow)), grid->cellText(kZColumn, lastMeasured));

    // Typed back, the type's own figures return.
    cooler().strip()->typeList()->setCurrentText(QStringLiteral("Big One"));
    // Choosing the type again recomputes Z from the same stored run, giving exactly the earlier
    // text.
    EXPECT_EQ(grid->cellText(kZColumn, 1), zOfBigOne);
}

// Through a set-point run the figures are referred to the ambient the
// Z-meter measures on the thermostat; whatever ends that (the run over or
// cancelled, the box unticked, another tool) brings the operator's
// reference temperature back, and only the operator's value is saved.
TEST_F(MainWindowSettingsTest, TheReferenceTemperatureFollowsTheAmbientOnlyThroughASetPointRun) {
    // 225 in tenths is 22.5 °C, the operator's value expected whenever no set-point run is being
    // followed.
    write("Parameters.ini", "[RefTemperature]\nChoice=225\n");
    open();
    RunSession& session = driver->session();
    // The thermostat side as the session asks it.
    auto thermostatInUse = std::make_shared<bool>(false);
    session.setThermostatInUseSource([thermostatInUse] { return *thermostatInUse; });
    // The flag is changed first and the session told afterwards, so that it reads the new value.
    const auto setThermostatInUse = [&](bool inUse) {
        *thermostatInUse = inUse;
        session.thermostatInUseMayHaveChanged();
    };
    // Feeds one ambient reading through the presenter in the form of a worker report.
    const auto ambient = [this](double celsius) {
        WorkerData worker;
        worker.ambient = celsius;
        driver->presenter().syncShowAmbient(worker);
    };
    // Checks that the strip and the correction inputs agree, then returns the strip's value for
    // the caller's own expectation.
    const auto inForce = [this] {
        EXPECT_DOUBLE_EQ(driver->correctionInputs().referenceC, cooler().strip()->refT());
        return cooler().strip()->refT();
    };
    ambient(24.0);
    // With no thermostat in use, the 24 °C reading is ignored.
    EXPECT_DOUBLE_EQ(inForce(), 22.5) << "no thermostat";
    setThermostatInUse(true);
    ambient(25.0);
    EXPECT_DOUBLE_EQ(inForce(), 22.5) << "no set-point run";

    // The two ways a followed run can end, each tried in turn from the same starting state.
    const struct {
        const char* name;
        std::function<void()> end;
    } endings[] = {
        {"the run ended or was cancelled", [&] { session.setSetPointRunActive(false); }},
        {"the box unticked or another tool", [&] { setThermostatInUse(false); }},
    };
    // Each pass raises the set point by 10, to 35 °C and then 45 °C, so a value left over from the
    // first pass cannot satisfy the second.
    double setPoint = 25.0;
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        // Each pass puts the thermostat in use and starts a run. It then feeds the set point as
        // the ambient and expects it to be in force until the ending.
        setThermostatInUse(true);
        session.setSetPointRunActive(true);
        ambient(setPoint += 10.0);
        EXPECT_DOUBLE_EQ(inForce(), setPoint);
        ending.end();
        EXPECT_DOUBLE_EQ(inForce(), 22.5);
        // After the ending, a new ambient reading must not be followed either.
        ambient(24.0);
        EXPECT_DOUBLE_EQ(inForce(), 22.5);
    }

    // Closed in the middle of a run: the followed value is not saved.
    setThermostatInUse(true);
    session.setSetPointRunActive(true);
    ambient(45.0);
    // ASSERT, so that if the value is not being followed the test stops here rather than pass the
    // save check without meaning.
    ASSERT_DOUBLE_EQ(inForce(), 45.0);
    form->close();
    // The file still holds 225 from the start, not the 450 that the followed 45.0 °C would give.
    EXPECT_EQ(read(settingsPath(), "RefTemperature", "Choice"), "225");
}

// "Partial" has an asterisk in place of one field. Choosing it must raise one information box and
// drop the valid geometry.
TEST_F(MainWindowSettingsTest, RecordWithMissingParametersShowsTheMessageAndSwitchesCorrectionsOff) {
    open();
    QStringList messages;
    // The message box stands in a modal loop; answer it from a timer.
    QTimer::singleShot(0, [&] {
        // If no modal appears within qWaitFor's default timeout, nothing is recorded and the
        // message check fails.
        if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; })) return;
        messages << QApplication::activeModalWidget()->windowTitle();
        // Closing the box ends its modal loop, so setCurrentText can return.
        QApplication::activeModalWidget()->close();
    });
    // The timer answers a single box; the expected list holds only Partial's title, so selecting
    // Big One must raise none.
    cooler().strip()->typeList()->setCurrentText(QStringLiteral("Big One"));
    EXPECT_TRUE(driver->correctionInputs().geometryValid);
    cooler().strip()->typeList()->setCurrentText(QStringLiteral("Partial"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Information ..")});
    EXPECT_FALSE(driver->correctionInputs().geometryValid);
}

TEST_F(MainWindowSettingsTest, ARecordTermThatCannotBeFormedIsNamedOnceAndTheOthersStillCorrect) {
    // Wire diameter 0: no Joule heating and no leading-wire term, but the
    // inter-pellets term still corrects Z.
    write("vekltd.tec", std::string("[1stage]\nDefault=") + kSingle +
                            "\nThin=30 30 30 30 0.8 254 1.4 1.4 1.6 1.75E-5 100 0\n");
    // "Thin" is kSingle with its last field set to 0 instead of 0.5.
    open();
    // messagesDuring collects the boxes shown during the call; exactly one is expected, naming the
    // leading-wire term.
    const QStringList messages =
        messagesDuring([this] { cooler().strip()->typeList()->setCurrentText(QStringLiteral("Thin")); });
    ASSERT_EQ(messages.size(), 1) << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("\"Leading wires\" is taken as 0"))) << messages[0].toStdString();
    // The geometry stays valid because the other terms can still be formed.
    EXPECT_TRUE(driver->correctionInputs().geometryValid);
}

// The base is replaced after the list was filled. Choosing another type rereads it and fails,
// which must give one message and switch corrections off.
TEST_F(MainWindowSettingsTest, ABaseThatBecomesUnreadableSwitchesCorrectionsOff) {
    open();
    cooler().strip()->typeList()->setCurrentText(QStringLiteral("Big One"));
    ASSERT_TRUE(driver->correctionInputs().geometryValid);
    // Six bytes built with an explicit length so that the embedded zero byte is kept; the content
    // is not a readable base.
    write("vekltd.tec", std::string("\x7F" "ELF\0\x01", 6));
    const QStringList messages =
        messagesDuring([this] { cooler().strip()->typeList()->setCurrentText(QStringLiteral("ABC")); });
    EXPECT_EQ(messages.size(), 1) << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(driver->correctionInputs().geometryValid);
}

// With AutoLoadTec=1, selecting a type applies its stored parameters. The [TECsParameter] keys are
// the type name, an underscore and the parameter key.
TEST_F(MainWindowSettingsTest, MeasurementStartSavesAndAutoLoadRestoresPerTypeParameters) {
    write("Parameters.ini",
          "[General]\nAutoLoadTec=1\n[Parameters]\nIcur=12\nRMin=0,5\nRMax=2.5\n"
          "[TECsParameter]\nBig One_Icur=55\nBig One_RMin=1,25\nBig One_RMax=1.75\n");
    backend->attach(std::make_shared<device::ZMeterSimulator>());
    open();
    // "Default" was auto-loaded while the type list was filled.
    EXPECT_EQ(driver->widgets().curEdit->value(), 12);
    // RMin=0,5, written with a comma, is read as 0.5, and Big One_RMin=1,25 likewise as 1.25.
    EXPECT_DOUBLE_EQ(driver->limits().limits()[Check::Resistance].min, 0.5);
    cooler().strip()->typeList()->setCurrentText(QStringLiteral("Big One"));
    // Selecting Big One replaces the current and the resistance limits with Big One's own stored
    // values.
    EXPECT_EQ(driver->widgets().curEdit->value(), 55);
    EXPECT_DOUBLE_EQ(driver->limits().limits()[Check::Resistance].min, 1.25);
    EXPECT_DOUBLE_EQ(driver->limits().tab()->edit(Check::Resistance, limits::Bound::Max)->value(), 1.75);

    // These values, set before the run, are the ones the start is expected to save under Big One.
    driver->widgets().curEdit->setValue(60);
    driver->widgets().measuringTimeEdit->setValue(1);
    form->menus().resistanceMode->setChecked(true);
    ZM_WAIT_FOR(driver->device().connected(), 60000);
    form->onMeasureClicked();
    // The file is reread only after the run is back to idle.
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver->widgets().measureBtn->text() == QStringLiteral("Measure"); }, 60000));
    const std::string path = settingsPath();
    EXPECT_EQ(read(path, "TECsParameter", "Big One_Icur"), "60");
    // Tmeas had no stored per-type key; it is written from the edit, 1.
    EXPECT_EQ(read(path, "TECsParameter", "Big One_Tmeas"), "1");
    EXPECT_EQ(read(path, "TECsParameter", "Big One_RMax"), "1.75");
    EXPECT_EQ(read(path, "Parameters", "Icur"), "12") << "the Default parameters stay";
}

// Sets two checks with their bounds, closes and destroys the window, then opens a new one on the
// same folder. The new window must show them saved and reloaded.
TEST_F(MainWindowSettingsTest, LimitsComeBackWithTheirChecksAfterARestart) {
    open();
    LimitsTab* tab = driver->limits().tab();
    // click toggles the box; both checks start off, as the defaults test shows.
    tab->checkBox(Check::Resistance)->click();
    tab->edit(Check::Resistance, limits::Bound::Min)->setValue(1.25);
    tab->edit(Check::Resistance, limits::Bound::Max)->setValue(1.75);
    tab->checkBox(Check::Z)->click();
    tab->edit(Check::Z, limits::Bound::Min)->setValue(2.5);
    tab->edit(Check::Z, limits::Bound::Max)->setValue(3.0);
    form->close();
    // Destroying the first window means the second open can only read from disk.
    form.reset();

    open();
    const limits::LimitSet& set = driver->limits().limits();
    EXPECT_TRUE(set[Check::Resistance].enabled);
    EXPECT_DOUBLE_EQ(set[Check::Resistance].min, 1.25);
    EXPECT_DOUBLE_EQ(set[Check::Resistance].max, 1.75);
    EXPECT_TRUE(set[Check::Z].enabled);
    EXPECT_DOUBLE_EQ(set[Check::Z].min, 2.5);
    EXPECT_DOUBLE_EQ(set[Check::Z].max, 3.0);
    EXPECT_DOUBLE_EQ(driver->limits().tab()->edit(Check::Z, limits::Bound::Max)->value(), 3.0);
    // DTmax, left untouched, stays off.
    EXPECT_FALSE(set[Check::DTmax].enabled);
}

TEST_F(MainWindowSettingsTest, AnUnreadableSettingsFileIsReportedAndLeftAlone) {
    // Saved as UTF-16 by an editor: the stored 25.0 °C must not quietly
    // become the default 20.0 °C, nor be written over at exit.
    const QString text = QStringLiteral("[RefTemperature]\r\nChoice=250\r\n");
    // "\xFF\xFE" is the UTF-16 little-endian byte order mark.
    QByteArray utf16("\xFF\xFE", 2);
    // For this ASCII text, each low byte followed by a zero byte is the character's UTF-16 LE
    // form; non-ASCII text would lose its high bytes here.
    for (QChar c : text) utf16.append(static_cast<char>(c.unicode() & 0xFF)).append('\0');
    write("Parameters.ini", utf16.toStdString());
    // Exactly one message must come during open, naming the file.
    const QStringList messages = messagesDuring([this] { open(); });
    ASSERT_EQ(messages.size(), 1) << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Parameters.ini"))) << messages[0].toStdString();
    EXPECT_DOUBLE_EQ(cooler().strip()->refT(), 20.0);

    // A change that would normally be written at close.
    driver->widgets().curEdit->setValue(33);
    form->close();
    // The bytes are identical after close, so nothing was written over the unreadable file.
    EXPECT_EQ(bytesOf(folder + QStringLiteral("/Parameters.ini")), utf16.toStdString());
}

TEST_F(MainWindowSettingsTest, AValueOutsideItsRangeIsTakenAsTheDefaultWithAWarning) {
    // -999999 is outside the range; the key in the same file that is in range must still load.
    write("Parameters.ini", "[RefTemperature]\nChoice=-999999\n[Parameters]\nIcur=25\n");
    const QStringList messages = messagesDuring([this] { open(); });
    ASSERT_EQ(messages.size(), 1) << messages.join(QStringLiteral(" | ")).toStdString();
    // The message quotes the offending key and value as they appear in the file.
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Choice=-999999"))) << messages[0].toStdString();
    EXPECT_DOUBLE_EQ(cooler().strip()->refT(), 20.0);
    EXPECT_EQ(driver->widgets().curEdit->value(), 25);
}

TEST_F(MainWindowSettingsTest, FilesOfTheWindowsProgramAreFoundReadAndWrittenBackAsTheyWere) {
    // Windows-1251 with CR LF: the base "Базы" in "Bases\VEK.TEC", whose
    // one-stage section holds "Кулер"; the file on the disk is spelled
    // otherwise.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("bases")));
    write("bases/vek.tec", std::string("[1stage]\r\nDefault=") + kSingle + "\r\n\xCA\xF3\xEB\xE5\xF0=" + kSingle + "\r\n");
    // A leading comment line and CR LF endings, both of which must survive the rewrite. DefBase
    // names the base by a [ListTECBASE] key whose value is the path relative to the folder.
    const std::string settings = "; kept by the lab\r\n[General]\r\nDefBase=\xC1\xE0\xE7\xFB\r\n"
                                 "[ListTECBASE]\r\n\xC1\xE0\xE7\xFB=Bases\\VEK.TEC\r\n";
    // The settings file is spelled in upper case; the last check shows the window must reuse it
    // rather than create Parameters.ini.
    write("PARAMETERS.INI", settings);
    open();
    // The single-byte type name from the base shows in the list as Unicode text.
    EXPECT_EQ(typeItems(), (QStringList{QStringLiteral("Default"), QStringLiteral("Кулер")}));
    cooler().strip()->typeList()->setCurrentText(QStringLiteral("Кулер"));
    EXPECT_TRUE(driver->correctionInputs().geometryValid);
    form->close();

    const std::string written = bytesOf(folder + QStringLiteral("/PARAMETERS.INI"));
    // The first 38 bytes are the comment line (19), "[General]\r\n" (11) and "DefBase=" (8).
    EXPECT_EQ(written.rfind(settings.substr(0, 38), 0), 0u) << "the head of the file stays as it was";
    // The key the window adds is placed right after DefBase with CR LF, and DefBase's value keeps
    // its original single-byte form.
    EXPECT_NE(written.find("DefBase=\xC1\xE0\xE7\xFB\r\nCodeSiteEnabled=0\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("[ListTECBASE]\r\n\xC1\xE0\xE7\xFB=Bases\\VEK.TEC\r\n"), std::string::npos) << written;
    EXPECT_EQ(written.find("\xD0"), std::string::npos) << "no UTF-8 in a Windows-1251 file";
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Parameters.ini")));
}
