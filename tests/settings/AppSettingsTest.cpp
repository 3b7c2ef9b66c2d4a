#include "settings/AppSettings.h"

#include <gtest/gtest.h>

#include "settings/BaseList.h"
#include "settings/DeviceSettings.h"
#include "settings/MeasurementParameters.h"
#include "settings/ThermostatSettings.h"
#include "settings/TempFolder.h"

namespace zm::settings {
namespace {

class SettingsFile : public ::testing::Test {
protected:
    test::TempFolder dir;
    IniFile file{dir.file("Parameters.ini")};
};

TEST_F(SettingsFile, WithoutAFileEverythingHasItsDefault) {
    const StartupSettings s = loadStartupSettings(file);
    const GeneralSettings& g = s.general;
    EXPECT_EQ(g.coolerType, 0);
    EXPECT_EQ(g.corrMode, 0);
    EXPECT_EQ(g.coeffFlags, (std::array<short, 3>{1, 1, 1}));
    EXPECT_EQ(g.manualMode, 1);
    EXPECT_EQ(g.defBase, "VEK_BASE");
    EXPECT_EQ(s.baseFile, "vekltd.tec");
    EXPECT_TRUE(g.autoSaveHistory);
    EXPECT_TRUE(g.autoAddHistory);
    EXPECT_FALSE(g.autoLoadTec);
    EXPECT_FALSE(g.printStatistics);
    EXPECT_FALSE(g.codeSiteEnabled);
    const ParameterSettings& p = s.parameters;
    EXPECT_EQ(p.currentMa, 40);
    EXPECT_EQ(p.measuringTimeS, 40);
    EXPECT_EQ(p.timeStepMs, 20);
    EXPECT_FALSE(p.checkR || p.checkZ || p.checkDT || p.checkTc || p.checkPolarity);
    EXPECT_EQ(p.timerHeaterSec, 8);
    EXPECT_EQ(p.timerFanSec, 8);
    EXPECT_EQ(p.timerSetpointSec, 30);
    EXPECT_EQ(p.activeTool, 0);
    EXPECT_DOUBLE_EQ(s.referenceTemperature, 20.0);
    EXPECT_DOUBLE_EQ(loadReferenceTemperature(file), 20.0);
    EXPECT_FALSE(std::filesystem::exists(file.path()));  // reading never creates the file
}

TEST_F(SettingsFile, ExitSaveRoundTripsAndKeepsForeignKeys) {
    dir.write("Parameters.ini",
              "[General]\nCoeffMode=101\nprint statistics=1\nMode=7\nCustom=keep me\n"
              "[Parameters]\nCheckPolarity=1\nCheckPolarityTime=99\nTimer_Heater_Sec=12\nActiveTool=2\n"
              "[RefTemperature]\nChoice=235\n[ListTECBASE]\nVEK_BASE=base.tec\nOther=other.tec\n");
    StartupSettings s = loadStartupSettings(file);
    EXPECT_EQ(s.general.coeffFlags, (std::array<short, 3>{1, 0, 1}));
    EXPECT_TRUE(s.general.printStatistics);
    EXPECT_EQ(s.baseFile, "base.tec");
    // The stored polarity-check keys have no effect: they follow the tools.
    EXPECT_FALSE(s.parameters.checkPolarity);
    EXPECT_EQ(s.parameters.checkPolarityTime, 12);
    EXPECT_DOUBLE_EQ(loadReferenceTemperature(file), 23.5);

    ASSERT_TRUE(saveExitSettings(file, s.general, s.parameters, loadReferenceTemperature(file)));
    const IniDocument doc = file.load();
    EXPECT_EQ(doc.value("General", "CoeffMode"), "101");
    EXPECT_EQ(doc.value("General", "Mode"), "7");
    EXPECT_EQ(doc.value("General", "Custom"), "keep me");
    EXPECT_EQ(doc.value("RefTemperature", "Choice"), "235");
    EXPECT_EQ(doc.value("Parameters", "CheckPolarity"), "0");
    EXPECT_EQ(doc.value("Parameters", "CheckPolarityTime"), "12");
    EXPECT_EQ(doc.keys("ListTECBASE"), (std::vector<std::string>{"VEK_BASE", "Other"}));
    // The original spelling of an existing key is kept.
    EXPECT_EQ(doc.keys("General").at(1), "print statistics");
    EXPECT_EQ(baseNames(file), (std::vector<std::string>{"VEK_BASE", "Other"}));
    EXPECT_EQ(baseFileName(file, "other"), "other.tec");
    EXPECT_EQ(baseFileName(file, "Unknown"), "vekltd.tec");
}

TEST(CoeffMode, ParsesDigitsAndWritesThemBack) {
    struct Case { const char* text; std::array<short, 3> flags; const char* written; };
    for (const Case& c : {Case{"111", {1, 1, 1}, "111"}, {"101", {1, 0, 1}, "101"}, {"000", {0, 0, 0}, "000"},
                          {"121", {1, 2, 1}, "121"}, {"0", {0, 1, 1}, "011"}, {"1x0", {1, 1, 0}, "110"}, {"", {1, 1, 1}, "111"}}) {
        EXPECT_EQ(parseCoeffMode(c.text), c.flags) << c.text;
        EXPECT_EQ(coeffModeText(parseCoeffMode(c.text)), c.written) << c.text;
    }
}

TEST(ReferenceTemperature, StoredAsTruncatedTenths) {
    struct Case { double celsius; int tenths; };
    for (const Case& c : {Case{23.5, 235}, {25.5, 255}, {20.0, 200}, {0.0, 0}, {100.0, 1000}, {25.57, 255},
                          {20.3 - 1e-13, 203}, {20.2999, 202}})
        EXPECT_EQ(referenceTemperatureTenths(c.celsius), c.tenths) << c.celsius;
}

TEST_F(SettingsFile, MeasurementParametersGoToTheSectionOfTheType) {
    const MeasurementParameters values{55, 30, 40, {1.5, 2.5, 60, 70, 2.1, 2.9, 1, 5}};
    ASSERT_TRUE(saveMeasurementParameters(file, "Default", values, NumberFormat::invariant()));
    ASSERT_TRUE(saveMeasurementParameters(file, "Big  Cooler 1", values, NumberFormat{',', '.'}));
    const IniDocument doc = file.load();
    EXPECT_EQ(doc.keys("Parameters"), (std::vector<std::string>{"Icur", "Tmeas", "T", "RMin", "RMax", "dTMin", "dTMax",
                                                                  "ZMin", "ZMax", "TimeMin", "TimeMax"}));
    EXPECT_EQ(doc.value("Parameters", "RMin"), "1.5");
    EXPECT_EQ(doc.value("TECsParameter", "Big  Cooler 1_Icur"), "55");
    EXPECT_EQ(doc.value("TECsParameter", "Big  Cooler 1_RMax"), "2,5");

    // Written with "," on one machine, read on a "." machine, and back.
    const MeasurementParameters loaded = loadMeasurementParameters(file, "Big  Cooler 1", MeasurementParameters{});
    EXPECT_EQ(loaded.currentMa, 55);
    EXPECT_DOUBLE_EQ(loaded.limits.rMax, 2.5);
    EXPECT_DOUBLE_EQ(loaded.limits.zMin, 2.1);
    EXPECT_DOUBLE_EQ(loaded.limits.timeMax, 5);
    EXPECT_EQ(parameterKey("Default", "Icur").section, "Parameters");
    EXPECT_EQ(parameterKey("default", "Icur").section, "TECsParameter");  // the identifier is exact text
}

TEST_F(SettingsFile, ATypeNeverMeasuredKeepsTheCurrentValues) {
    dir.write("Parameters.ini", "[TECsParameter]\nX_Icur=77\nX_RMin=abc\n");
    const MeasurementParameters current{10, 20, 30, {1, 2, 3, 4, 5, 6, 7, 8}};
    const MeasurementParameters x = loadMeasurementParameters(file, "X", current);
    EXPECT_EQ(x.currentMa, 77);
    EXPECT_EQ(x.measuringTimeS, 20);
    EXPECT_DOUBLE_EQ(x.limits.rMin, 1);  // unconvertible: the value in force stays
    const MeasurementParameters y = loadMeasurementParameters(file, "Y", current);
    EXPECT_EQ(y.timeStepMs, 30);
    EXPECT_DOUBLE_EQ(y.limits.timeMax, 8);
}

TEST_F(SettingsFile, ThermostatSectionsAreRewrittenKeepingTheLogSwitch) {
    dir.write("Parameters.ini", "[KT8800]\nEnabled=1\nEventLog=1\nOld=x\n[SetPoints]\nS1=10\nS2=20,5\nS3=30\nT1=99\n"
                                "S4=abc\n[General]\nDefBase=B\n");
    EXPECT_FALSE(loadThermostatSettings(file, 1).enabled);  // only with the fan tool
    const ThermostatSettings loaded = loadThermostatSettings(file, 2);
    EXPECT_TRUE(loaded.enabled);
    EXPECT_EQ(loaded.setPoints, (std::vector<double>{10, 20.5, 30}));
    EXPECT_TRUE(loadThermostatEventLog(file));

    ASSERT_TRUE(saveThermostatSettings(file, {false, {-5, 12.5}}, NumberFormat{',', '.'}));
    const IniDocument doc = file.load();
    EXPECT_EQ(doc.lines("KT8800"), (std::vector<std::string>{"Enabled=0", "EventLog=1"}));
    EXPECT_EQ(doc.lines("SetPoints"), (std::vector<std::string>{"S1=-5", "S2=12,5"}));
    EXPECT_EQ(doc.value("General", "DefBase"), "B");
    EXPECT_FALSE(loadThermostatEventLog(IniFile(dir.file("none.ini"))));
}

TEST(SetPointLines, ValueIsTheTextAfterTheLastEqualsSign) {
    EXPECT_EQ(parseSetPointLines({"S1=1=2", "s2=3", "X=4", "S3=12345678901", "S4=1234567890"}),
              (std::vector<double>{2, 3, 1234567890, 1234567890}));
}

TEST_F(SettingsFile, PortMappingsMapDescriptionsToPaths) {
    dir.write("Parameters.ini", "[Devices]\nPort1=D-Udivu Model: KT5310=/dev/ttyUSB0\nport2 = THERMOSTAT KT8800 = /dev/ttyUSB1\n"
                                "Port3=no path\nPortX=A=B\nPort4==/dev/x\n");
    const auto mappings = loadPortMappings(file);
    ASSERT_EQ(mappings.size(), 2u);
    EXPECT_EQ(mappedPort(mappings, "D-Udivu Model: KT5310"), "/dev/ttyUSB0");
    EXPECT_EQ(mappedPort(mappings, "THERMOSTAT KT8800"), "/dev/ttyUSB1");
    EXPECT_EQ(mappedPort(mappings, "D-Udivu Model: KT5305"), "");
}

}  // namespace
}  // namespace zm::settings
