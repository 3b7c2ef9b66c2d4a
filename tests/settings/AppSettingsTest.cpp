/*
 * Tests reading and writing of the settings ini file: the start-up load, the exit save, per-type
 * measurement parameters, thermostat sections, set-point lines and port mappings. Each fixture
 * test gets a fresh temporary folder and an IniFile for Parameters.ini in it. A test writes raw
 * text with dir.write, loads it through the function under test, and checks both the returned
 * structs and the file read back through IniDocument. Values out of range or not convertible fall
 * back to a default or to the value in force, with one warning naming the section, key and text. A
 * file that cannot be read gives an error and is left byte for byte as it was.
 */
#include "settings/AppSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "settings/BaseList.h"
#include "settings/DeviceSettings.h"
#include "settings/MeasurementParameters.h"
#include "settings/ThermostatSettings.h"
#include "support/TempFolder.h"

namespace zm::settings {
namespace {

// `file` is declared after `dir`, so members are built in that order and `dir` exists when `file`
// asks it for a path.
class SettingsFile : public ::testing::Test {
protected:
    test::TempFolder dir;
    // Nothing is written when the fixture is built. The first test relies on Parameters.ini being
    // absent.
    IniFile file{dir.file("Parameters.ini")};
};

TEST_F(SettingsFile, WithoutAFileEverythingHasItsDefault) {
    // A missing file is not a problem: every field takes its default and `problems` stays empty.
    const StartupSettings s = loadStartupSettings(file);
    const GeneralSettings& g = s.general;
    EXPECT_EQ(g.coolerType, 0);
    EXPECT_EQ(g.corrMode, 0);
    // One flag per CoeffMode digit, all on by default.
    EXPECT_EQ(g.coeffFlags, (std::array<short, 3>{1, 1, 1}));
    EXPECT_EQ(g.manualMode, 1);
    EXPECT_EQ(g.defBase, "VEK_BASE");
    // Without a [ListTECBASE] entry for the default base name, the built-in file name is used.
    EXPECT_EQ(s.baseFile, "vekltd.tec");
    EXPECT_TRUE(g.autoSaveHistory);
    EXPECT_TRUE(g.autoAddHistory);
    EXPECT_FALSE(g.autoLoadTec);
    EXPECT_FALSE(g.printStatistics);
    EXPECT_FALSE(g.codeSiteEnabled);
    EXPECT_EQ(g.resultsDatabase, "");
    const ParameterSettings& p = s.parameters;
    EXPECT_EQ(p.currentMa, 40);
    EXPECT_EQ(p.measuringTimeS, 40);
    EXPECT_EQ(p.timeStepMs, 20);
    EXPECT_FALSE(p.checkR || p.checkZ || p.checkDT || p.checkTc || p.checkPolarity);
    EXPECT_EQ(p.timerHeaterSec, 8);
    EXPECT_EQ(p.timerFanSec, 8);
    EXPECT_EQ(p.timerSetpointSec, 30);
    EXPECT_EQ(p.activeTool, 0);
    // Checked as a double; it is stored in the file as tenths under [RefTemperature] Choice.
    EXPECT_DOUBLE_EQ(s.referenceTemperature, 20.0);
    EXPECT_FALSE(s.problems.any());
    EXPECT_FALSE(std::filesystem::exists(file.path()));  // reading never creates the file
}

// The results server's key is read as written and left as the user wrote
// it: the exit save neither changes it nor adds it to a file without it.
TEST_F(SettingsFile, TheResultsServerKeyIsReadAndLeftAsWritten) {
    // The value holds ':', '/', '@', '?' and '=' signs. Reading must keep everything after the
    // key's '=' intact.
    const std::string address = "postgresql://bench7@db.lab:5432/zmeter?sslmode=require";
    dir.write("Parameters.ini", "[General]\nResultsDatabase=" + address + "\n");
    StartupSettings s = loadStartupSettings(file);
    EXPECT_EQ(s.general.resultsDatabase, address);
    // Changing the value in memory shows the exit save does not write this key: the file must
    // still hold what was loaded.
    s.general.resultsDatabase = "changed";
    ASSERT_TRUE(saveExitSettings(file, s.general, s.parameters, s.referenceTemperature, NumberFormat::invariant()));
    EXPECT_EQ(file.load().value("General", "ResultsDatabase"), address);

    // Second pass: a [General] section without the key.
    dir.write("Parameters.ini", "[General]\nMode=1\n");
    s = loadStartupSettings(file);
    ASSERT_TRUE(saveExitSettings(file, s.general, s.parameters, s.referenceTemperature, NumberFormat::invariant()));
    const std::vector<std::string> keys = file.load().keys("General");
    // The save must not add the key, not even with an empty value.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "ResultsDatabase"), 0);
}

TEST_F(SettingsFile, ExitSaveRoundTripsAndKeepsForeignKeys) {
    // The file mixes keys the loader reads with one it never reads (Custom), a key spelled with
    // spaces and lower case, and a second base in [ListTECBASE].
    dir.write("Parameters.ini",
              "[General]\nCoeffMode=101\nprint statistics=1\nMode=2\nCustom=keep me\n"
              "[Parameters]\nCheckPolarity=1\nCheckPolarityTime=99\nTimer_Heater_Sec=12\nActiveTool=2\n"
              "[RefTemperature]\nChoice=235\n[ListTECBASE]\nVEK_BASE=base.tec\nOther=other.tec\n");
    StartupSettings s = loadStartupSettings(file);
    // "101" gives flags {1,0,1}, one per digit.
    EXPECT_EQ(s.general.coeffFlags, (std::array<short, 3>{1, 0, 1}));
    EXPECT_TRUE(s.general.printStatistics);
    // DefBase defaults to VEK_BASE, and that key in [ListTECBASE] names base.tec, which replaces
    // the built-in vekltd.tec.
    EXPECT_EQ(s.baseFile, "base.tec");
    // The stored polarity-check keys have no effect: they follow the tools.
    EXPECT_FALSE(s.parameters.checkPolarity);
    // The stored 99 is ignored; 12 is the Timer_Heater_Sec value of the same file.
    EXPECT_EQ(s.parameters.checkPolarityTime, 12);
    // Choice holds tenths: 235 becomes 23.5.
    EXPECT_DOUBLE_EQ(s.referenceTemperature, 23.5);
    // Base names come back in the order of the file's keys.
    EXPECT_EQ(s.baseNames, (std::vector<std::string>{"VEK_BASE", "Other"}));
    EXPECT_FALSE(s.problems.any());

    ASSERT_TRUE(saveExitSettings(file, s.general, s.parameters, s.referenceTemperature, NumberFormat::invariant()));
    const IniDocument doc = file.load();
    // {1,0,1} is written back as the same three digits.
    EXPECT_EQ(doc.value("General", "CoeffMode"), "101");
    EXPECT_EQ(doc.value("General", "Mode"), "2");
    EXPECT_EQ(doc.value("General", "Custom"), "keep me");
    EXPECT_EQ(doc.value("RefTemperature", "Choice"), "235");
    // The file held 1, but the loaded false is what gets written.
    EXPECT_EQ(doc.value("Parameters", "CheckPolarity"), "0");
    EXPECT_EQ(doc.value("Parameters", "CheckPolarityTime"), "12");
    // The exit save leaves [ListTECBASE] as it was.
    EXPECT_EQ(doc.keys("ListTECBASE"), (std::vector<std::string>{"VEK_BASE", "Other"}));
    // The original spelling of an existing key is kept.
    EXPECT_EQ(doc.keys("General").at(1), "print statistics");
    // These helpers read the file directly, not the loaded settings.
    EXPECT_EQ(baseNames(file), (std::vector<std::string>{"VEK_BASE", "Other"}));
    // "other" finds the key "Other", so the lookup of a base name ignores case. A name with no
    // entry gives the built-in vekltd.tec.
    EXPECT_EQ(baseFileName(file, "other"), "other.tec");
    EXPECT_EQ(baseFileName(file, "Unknown"), "vekltd.tec");
}

// The batch, the operator and "Clear Serials After Run" come back from the
// exit save as they went in; a file written before they existed starts with
// no batch, no operator (the window then shows the login name) and the
// serials cleared after each run.
TEST_F(SettingsFile, BatchOperatorAndClearSerialsRoundTripAndOldFilesGoWithout) {
    // One round trip per case: a trace name and the three values that go in and must come back.
    struct Case {
        const char* name;
        std::string batch, operatorName;
        bool clearSerials;
    };
    // The values include ';', '=', '#', quotes, spaces and empty strings. Each must come back
    // unchanged.
    for (const Case& c : {Case{"plain", "LOT-17", "anna", true}, Case{"kept serials", "B 2", "Jan Novak", false},
                          Case{"signs", "LOT;17 = #a", "o'brien \"x\"", true}, Case{"empty", "", "", false}}) {
        SCOPED_TRACE(c.name);
        // Each pass starts from a file without the three keys, so the defaults checked next come
        // from their absence.
        dir.write("Parameters.ini", "[General]\nCoeffMode=111\n");
        StartupSettings s = loadStartupSettings(file);
        EXPECT_EQ(s.general.batch, "");
        EXPECT_EQ(s.general.operatorName, "");
        // An absent key means the serials are cleared after each run.
        EXPECT_TRUE(s.general.clearSerialsAfterRun);
        EXPECT_FALSE(s.problems.any());
        s.general.batch = c.batch;
        s.general.operatorName = c.operatorName;
        s.general.clearSerialsAfterRun = c.clearSerials;
        ASSERT_TRUE(saveExitSettings(file, s.general, s.parameters, s.referenceTemperature, NumberFormat::invariant()));
        const StartupSettings back = loadStartupSettings(file);
        EXPECT_EQ(back.general.batch, c.batch);
        EXPECT_EQ(back.general.operatorName, c.operatorName);
        EXPECT_EQ(back.general.clearSerialsAfterRun, c.clearSerials);
        EXPECT_FALSE(back.problems.any());
    }
}

// Files that exist but cannot be read as settings: the defaults would be
// taken for the stored values, and a save would wipe what the file holds.
TEST_F(SettingsFile, AnUnreadableFileIsNeverWrittenOver) {
    // These byte strings are built with explicit lengths because they hold NUL bytes, where the
    // const char* constructor alone would stop.
    const std::string utf16 = std::string("\xFF\xFE[\0R\0e\0f\0]\0\r\0\n\0C\0h\0o\0i\0c\0e\0=\0002\0005\0000\0", 36);
    struct Case { const char* name; std::string bytes; };
    for (const Case& c : {Case{"UTF-16", utf16}, Case{"binary", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)},
                          Case{"no section", "Choice=250\nIcur=25\n"}}) {
        dir.write("Parameters.ini", c.bytes);
        const StartupSettings s = loadStartupSettings(file);
        // The error names the file's path.
        EXPECT_NE(s.problems.error.find(file.path()), std::string::npos) << c.name << ": " << s.problems.error;
        // Nothing was taken from the file, so the reference temperature keeps its default.
        EXPECT_DOUBLE_EQ(s.referenceTemperature, 20.0) << c.name;
        // Both save functions refuse a file that loaded with an error, and report failure.
        EXPECT_FALSE(saveExitSettings(file, GeneralSettings{}, ParameterSettings{}, 20.0, NumberFormat::invariant()))
            << c.name;
        EXPECT_FALSE(saveMeasurementParameters(file, "Default", MeasurementParameters{}, NumberFormat::invariant()))
            << c.name;
        // The file's bytes are exactly those written before the saves.
        EXPECT_EQ(dir.read("Parameters.ini"), c.bytes) << c.name;
    }
}

TEST_F(SettingsFile, ValuesOutsideTheirRangesAreTakenAsDefaultsWithAWarning) {
    struct Case {
        const char* line;  // "[Section]\nKey=text"
        std::function<double(const StartupSettings&)> value;
        double expected;
    };
    // Each case writes one section and key. The value read must be the default, with exactly one
    // warning that contains the "Key=text" part.
    const Case cases[] = {
        {"[RefTemperature]\nChoice=-999999", [](const StartupSettings& s) { return s.referenceTemperature; }, 20.0},
        {"[RefTemperature]\nChoice=1001", [](const StartupSettings& s) { return s.referenceTemperature; }, 20.0},
        {"[Parameters]\nIcur=0", [](const StartupSettings& s) { return s.parameters.currentMa; }, 40},
        {"[Parameters]\nIcur=25mA", [](const StartupSettings& s) { return s.parameters.currentMa; }, 40},
        {"[Parameters]\nTmeas=1201", [](const StartupSettings& s) { return s.parameters.measuringTimeS; }, 40},
        {"[Parameters]\nT=30", [](const StartupSettings& s) { return s.parameters.timeStepMs; }, 20},
        {"[Parameters]\nT=1020", [](const StartupSettings& s) { return s.parameters.timeStepMs; }, 20},
        {"[Parameters]\nTimer_Fan_Sec=7", [](const StartupSettings& s) { return s.parameters.timerFanSec; }, 8},
        {"[Parameters]\nTimer_Setpoint_Sec=1001", [](const StartupSettings& s) { return s.parameters.timerSetpointSec; }, 30},
        {"[Parameters]\nTimer_Heater_Sec=-1", [](const StartupSettings& s) { return s.parameters.timerHeaterSec; }, 8},
        {"[Parameters]\nActiveTool=3", [](const StartupSettings& s) { return s.parameters.activeTool; }, 0},
        {"[Parameters]\nCheckR=yes", [](const StartupSettings& s) { return s.parameters.checkR; }, 0},
        {"[Parameters]\nCheckZMax=1,2,3", [](const StartupSettings& s) { return s.parameters.limits.zMax; }, 0},
        {"[General]\nCoolerType=3", [](const StartupSettings& s) { return s.general.coolerType; }, 0},
        {"[General]\nCorrMode=-1", [](const StartupSettings& s) { return s.general.corrMode; }, 0},
        {"[General]\nManualMode=2", [](const StartupSettings& s) { return s.general.manualMode; }, 1},
        {"[General]\nCoeffMode=0x", [](const StartupSettings& s) { return s.general.coeffFlags[1]; }, 1},
    };
    // Each case rewrites the whole file, so no warning carries over from the one before.
    for (const Case& c : cases) {
        dir.write("Parameters.ini", std::string(c.line) + "\n");
        const StartupSettings s = loadStartupSettings(file);
        EXPECT_DOUBLE_EQ(c.value(s), c.expected) << c.line;
        // Takes the text after the first newline: "[Parameters]\nIcur=0" gives "Icur=0".
        const std::string keyText = std::string(c.line).substr(std::string(c.line).find('\n') + 1);
        ASSERT_EQ(s.problems.warnings.size(), 1u) << c.line;
        EXPECT_NE(s.problems.warnings[0].find(keyText), std::string::npos) << s.problems.warnings[0];
        // A range problem is only a warning, never the error that blocks saving.
        EXPECT_TRUE(s.problems.error.empty()) << c.line;
    }
    // The ends of the ranges are taken.
    dir.write("Parameters.ini", "[RefTemperature]\nChoice=1000\n[Parameters]\nIcur=100\nT=1000\nTmeas=0\n"
                                "Timer_Fan_Sec=300\nCheckRMax=9999.999\nCheckZMin=-9999.999\nCheckPolarityTime=3600\n"
                                "[General]\nMode=2\n");
    // Every value here lies at an end of its range, so none may warn.
    const StartupSettings s = loadStartupSettings(file);
    EXPECT_TRUE(s.problems.warnings.empty()) << s.problems.warnings.front();
    // Choice=1000 is 100.0 in tenths.
    EXPECT_DOUBLE_EQ(s.referenceTemperature, 100.0);
    EXPECT_EQ(s.parameters.timeStepMs, 1000);
    EXPECT_DOUBLE_EQ(s.parameters.limits.rMax, 9999.999);
    EXPECT_DOUBLE_EQ(s.parameters.limits.zMin, -9999.999);
    // Mode=2 is within the range; Mode=3 warns in the next test.
    EXPECT_EQ(s.general.mode, 2);  // kept as it is
}

// Every key of the start-up load with each kind of value it cannot hold: the
// key reads as its default, and the warning names the key and the text. The
// exit save then writes values the keys can hold, so the next start is quiet.
TEST_F(SettingsFile, EveryKeyOutsideItsRangeIsNamedAndTakesItsDefault) {
    using Value = std::function<double(const StartupSettings&)>;
    // Each case holds one key, the texts it cannot hold, a reader that turns its field into a
    // double, and the default expected.
    struct Case {
        const char* section;
        const char* key;
        std::vector<const char*> texts;  // each one the key cannot hold
        Value value;
        double fallback;
    };
    // These helpers turn a pointer to a member into a Value. `general` and `parameter` are
    // generic, so the member may be a bool, short or int and still converts to double.
    const auto general = [](auto field) { return Value([field](const StartupSettings& s) { return s.general.*field; }); };
    const auto parameter = [](auto field) {
        return Value([field](const StartupSettings& s) { return s.parameters.*field; });
    };
    const auto limit = [](double ResultLimits::*field) {
        return Value([field](const StartupSettings& s) { return s.parameters.limits.*field; });
    };
    // None of these reads as 0 or 1: a word, a number far too large, and a fraction.
    const std::vector<const char*> notBool{"on", "1e308", "2.5"};
    // Limits reject values beyond ±9999.999, a number that overflows a double, "nan" and letters.
    const std::vector<const char*> notLimit{"1e308", "-10000", "10000", "1e400", "nan", "x"};
    const Case cases[] = {
        {"General", "CodeSiteEnabled", notBool, general(&GeneralSettings::codeSiteEnabled), 0},
        {"General", "ManualMode", {"-1", "2", "1e308"}, general(&GeneralSettings::manualMode), 1},
        {"General", "CoolerType", {"-1", "3"}, general(&GeneralSettings::coolerType), 0},
        {"General", "Mode", {"-1", "3", "99", "99999999999", "1e308"}, general(&GeneralSettings::mode), 0},
        {"General", "CorrMode", {"-1", "3"}, general(&GeneralSettings::corrMode), 0},
        {"General", "CoeffMode", {"1x1", "11"}, [](const StartupSettings& s) { return s.general.coeffFlags[1]; }, 1},
        {"General", "AutoSaveHistory", notBool, general(&GeneralSettings::autoSaveHistory), 1},
        {"General", "AutoAddHistory", notBool, general(&GeneralSettings::autoAddHistory), 1},
        {"General", "AutoLoadTec", notBool, general(&GeneralSettings::autoLoadTec), 0},
        {"General", "Print Statistics", notBool, general(&GeneralSettings::printStatistics), 0},
        {"Parameters", "Icur", {"0", "101", "99999999999"}, parameter(&ParameterSettings::currentMa), 40},
        {"Parameters", "Tmeas", {"-1", "1201"}, parameter(&ParameterSettings::measuringTimeS), 40},
        {"Parameters", "T", {"0", "30", "1020"}, parameter(&ParameterSettings::timeStepMs), 20},
        {"Parameters", "CheckR", notBool, parameter(&ParameterSettings::checkR), 0},
        {"Parameters", "CheckZ", notBool, parameter(&ParameterSettings::checkZ), 0},
        {"Parameters", "CheckDT", notBool, parameter(&ParameterSettings::checkDT), 0},
        {"Parameters", "CheckTc", notBool, parameter(&ParameterSettings::checkTc), 0},
        {"Parameters", "CheckRMin", notLimit, limit(&ResultLimits::rMin), 0},
        {"Parameters", "CheckRMax", notLimit, limit(&ResultLimits::rMax), 0},
        {"Parameters", "CheckDTMin", notLimit, limit(&ResultLimits::dTMin), 0},
        {"Parameters", "CheckDTMax", notLimit, limit(&ResultLimits::dTMax), 0},
        {"Parameters", "CheckZMin", notLimit, limit(&ResultLimits::zMin), 0},
        {"Parameters", "CheckZMax", notLimit, limit(&ResultLimits::zMax), 0},
        {"Parameters", "CheckTcMin", notLimit, limit(&ResultLimits::timeMin), 0},
        {"Parameters", "CheckTcMax", notLimit, limit(&ResultLimits::timeMax), 0},
        {"Parameters", "CheckPolarity", notBool, parameter(&ParameterSettings::checkPolarity), 0},
        {"Parameters", "CheckPolarityTime", {"-1", "3601", "1e308"}, parameter(&ParameterSettings::checkPolarityTime), 8},
        {"Parameters", "Timer_Heater_Sec", {"-1", "3601"}, parameter(&ParameterSettings::timerHeaterSec), 8},
        {"Parameters", "Timer_Fan_Sec", {"7", "301"}, parameter(&ParameterSettings::timerFanSec), 8},
        {"Parameters", "Timer_Setpoint_Sec", {"29", "1001"}, parameter(&ParameterSettings::timerSetpointSec), 30},
        {"Parameters", "ActiveTool", {"-1", "3"}, parameter(&ParameterSettings::activeTool), 0},
        {"RefTemperature", "Choice", {"-1", "1001", "20.5"}, [](const StartupSettings& s) { return s.referenceTemperature; }, 20},
    };
    // Cases are grouped by section, so each section header is written once when the section
    // changes.
    std::string everyKey;  // each key with its first text, all in one file
    std::string section;
    for (const Case& c : cases) {
        if (section != c.section) everyKey += "[" + (section = c.section) + "]\n";
        everyKey += std::string(c.key) + "=" + c.texts.front() + "\n";
        for (const char* text : c.texts) {
            // Each warning must start with this prefix, for example "[General] Mode=-1 ". The
            // trailing space stops one text from matching as the start of a longer one.
            const std::string named = "[" + std::string(c.section) + "] " + c.key + "=" + text + " ";
            dir.write("Parameters.ini", "[" + std::string(c.section) + "]\n" + c.key + "=" + text + "\n");
            const StartupSettings s = loadStartupSettings(file);
            EXPECT_DOUBLE_EQ(c.value(s), c.fallback) << named;
            ASSERT_EQ(s.problems.warnings.size(), 1u) << named;
            // rfind with start 0 only matches at position 0, so this is a starts-with test.
            EXPECT_EQ(s.problems.warnings[0].rfind(named, 0), 0u) << s.problems.warnings[0];
            EXPECT_TRUE(s.problems.error.empty()) << named;

            // Saving the loaded defaults and loading again must give no warnings.
            ASSERT_TRUE(saveExitSettings(file, s.general, s.parameters, s.referenceTemperature, NumberFormat::invariant()));
            const StartupSettings again = loadStartupSettings(file);
            EXPECT_TRUE(again.problems.warnings.empty()) << named << ": " << again.problems.warnings.front();
        }
    }
    dir.write("Parameters.ini", everyKey);
    const StartupSettings s = loadStartupSettings(file);
    // One warning per case: no bad key is skipped and none adds a second warning.
    ASSERT_EQ(s.problems.warnings.size(), std::size(cases)) << everyKey;
    for (const Case& c : cases) {
        const std::string named = "[" + std::string(c.section) + "] " + c.key + "=" + c.texts.front() + " ";
        // Each key's prefix matches exactly one warning.
        EXPECT_EQ(std::count_if(s.problems.warnings.begin(), s.problems.warnings.end(),
                                [&](const std::string& w) { return w.rfind(named, 0) == 0; }),
                  1)
            << named;
        EXPECT_DOUBLE_EQ(c.value(s), c.fallback) << named;
    }
}

TEST_F(SettingsFile, LimitsAreStoredBesideTheirChecksAndComeBack) {
    dir.write("Parameters.ini", "[Parameters]\nCheckR=1\nRMin=9\n");  // RMin: the type "Default", not read at start
    StartupSettings s = loadStartupSettings(file);
    EXPECT_DOUBLE_EQ(s.parameters.limits.rMin, 0) << "without stored limits they stay 0";
    s.parameters.checkZ = true;
    // In order: rMin, rMax, dTMin, dTMax, zMin, zMax, timeMin, timeMax.
    s.parameters.limits = {1.25, 1.75, 60, 70.5, 2.5, 3, 0.5, 9};
    // This format writes the decimal point as ',', as the expected "1,25" shows.
    ASSERT_TRUE(saveExitSettings(file, s.general, s.parameters, 20.0, NumberFormat{',', '.'}));
    // Lines already in the section stay first, including the unread RMin. The save's own keys
    // follow in a fixed order. Whole numbers are written without a fraction: 60 becomes "60".
    EXPECT_EQ(file.load().lines("Parameters"),
              (std::vector<std::string>{"CheckR=1", "RMin=9", "Icur=40", "Tmeas=40", "T=20", "CheckPolarity=0", "CheckZ=1",
                                        "CheckDT=0", "CheckTc=0", "CheckRMin=1,25", "CheckRMax=1,75", "CheckDTMin=60",
                                        "CheckDTMax=70,5", "CheckZMin=2,5", "CheckZMax=3", "CheckTcMin=0,5",
                                        "CheckTcMax=9", "CheckPolarityTime=8", "Timer_Heater_Sec=8", "Timer_Fan_Sec=8",
                                        "Timer_Setpoint_Sec=30", "ActiveTool=0"}));
    // The loader reads "1,25" back as 1.25, though it was written with ','.
    const StartupSettings again = loadStartupSettings(file);
    EXPECT_TRUE(again.parameters.checkR && again.parameters.checkZ);
    EXPECT_DOUBLE_EQ(again.parameters.limits.rMin, 1.25);
    EXPECT_DOUBLE_EQ(again.parameters.limits.dTMax, 70.5);
    EXPECT_DOUBLE_EQ(again.parameters.limits.timeMax, 9);
    EXPECT_FALSE(again.problems.any());
}

TEST_F(SettingsFile, AutoLoadKeepsTheValuesInForceForStoredValuesOutOfRange) {
    // Icur=500 and T=30 are out of range; Tmeas=60 is in range.
    dir.write("Parameters.ini", "[TECsParameter]\nX_Icur=500\nX_T=30\nX_Tmeas=60\n");
    // The fields are, in order: currentMa, measuringTimeS, timeStepMs, then the limits.
    const MeasurementParameters current{10, 20, 40, {}};
    const Result<LoadedParameters> x = loadMeasurementParameters(file, "X", current);
    ASSERT_TRUE(x.ok()) << x.error();
    // Icur is rejected, so the 10 in force stays. T likewise keeps 40, while Tmeas takes the
    // file's 60, which gives two warnings.
    EXPECT_EQ(x->values.currentMa, 10);
    EXPECT_EQ(x->values.timeStepMs, 40);
    EXPECT_EQ(x->values.measuringTimeS, 60);
    EXPECT_EQ(x->warnings.size(), 2u);

    // A limit the Min and Max edits cannot hold is named too.
    dir.write("Parameters.ini", "[TECsParameter]\nX_RMax=1e308\nX_ZMin=-12345\nX_dTMax=70\n");
    // Limits {1..8} in force: rMax is 2 and zMin is 5.
    const MeasurementParameters limitsIn{10, 20, 40, {1, 2, 3, 4, 5, 6, 7, 8}};
    const Result<LoadedParameters> z = loadMeasurementParameters(file, "X", limitsIn);
    ASSERT_TRUE(z.ok()) << z.error();
    EXPECT_DOUBLE_EQ(z->values.limits.rMax, 2);
    EXPECT_DOUBLE_EQ(z->values.limits.zMin, 5);
    // 70 is within range, so the file's value is taken without a warning.
    EXPECT_DOUBLE_EQ(z->values.limits.dTMax, 70);
    EXPECT_EQ(z->warnings, (std::vector<std::string>{
                            "[TECsParameter] X_RMax=1e308 is outside -9999.999 to 9999.999; the value in force (2) is "
                            "used instead",
                            "[TECsParameter] X_ZMin=-12345 is outside -9999.999 to 9999.999; the value in force (5) is "
                            "used instead"}));

    // A file that starts like UTF-16 makes the load fail; it gives no values.
    dir.write("Parameters.ini", std::string("\xFF\xFE[\0", 4));
    const Result<LoadedParameters> y = loadMeasurementParameters(file, "X", current);
    EXPECT_FALSE(y.ok());
    EXPECT_NE(y.error().find("UTF-16"), std::string::npos) << y.error();
}

// Each of the three positions takes one digit. A missing position stays 1 ("0" gives {0,1,1}). A
// non-digit also leaves 1 ("1x0" gives {1,1,0}). Digits other than 0 and 1 are kept ("121"). The
// text written back always has three digits.
TEST(CoeffMode, ParsesDigitsAndWritesThemBack) {
    struct Case { const char* text; std::array<short, 3> flags; const char* written; };
    for (const Case& c : {Case{"111", {1, 1, 1}, "111"}, {"101", {1, 0, 1}, "101"}, {"000", {0, 0, 0}, "000"},
                          {"121", {1, 2, 1}, "121"}, {"0", {0, 1, 1}, "011"}, {"1x0", {1, 1, 0}, "110"}, {"", {1, 1, 1}, "111"}}) {
        EXPECT_EQ(parseCoeffMode(c.text), c.flags) << c.text;
        EXPECT_EQ(coeffModeText(parseCoeffMode(c.text)), c.written) << c.text;
    }
}

// Tenths are truncated, not rounded: 25.57 gives 255 and 20.2999 gives 202. A value short of a
// tenth only by floating-point error, such as 20.3 - 1e-13, still gives 203.
TEST(ReferenceTemperature, StoredAsTruncatedTenths) {
    struct Case { double celsius; int tenths; };
    for (const Case& c : {Case{23.5, 235}, {25.5, 255}, {20.0, 200}, {0.0, 0}, {100.0, 1000}, {25.57, 255},
                          {20.3 - 1e-13, 203}, {20.2999, 202}})
        EXPECT_EQ(referenceTemperatureTenths(c.celsius), c.tenths) << c.celsius;
}

TEST_F(SettingsFile, MeasurementParametersGoToTheSectionOfTheType) {
    const MeasurementParameters values{55, 30, 40, {1.5, 2.5, 60, 70, 2.1, 2.9, 1, 5}};
    // "Default" writes bare keys in [Parameters]; any other type writes "<type>_<key>" in
    // [TECsParameter].
    ASSERT_TRUE(saveMeasurementParameters(file, "Default", values, NumberFormat::invariant()));
    // The type name is used as given, double space included, and this save writes ',' as the
    // decimal point.
    ASSERT_TRUE(saveMeasurementParameters(file, "Big  Cooler 1", values, NumberFormat{',', '.'}));
    const IniDocument doc = file.load();
    // [Parameters] gets the eleven keys in this fixed order.
    EXPECT_EQ(doc.keys("Parameters"), (std::vector<std::string>{"Icur", "Tmeas", "T", "RMin", "RMax", "dTMin", "dTMax",
                                                                  "ZMin", "ZMax", "TimeMin", "TimeMax"}));
    EXPECT_EQ(doc.value("Parameters", "RMin"), "1.5");
    EXPECT_EQ(doc.value("TECsParameter", "Big  Cooler 1_Icur"), "55");
    EXPECT_EQ(doc.value("TECsParameter", "Big  Cooler 1_RMax"), "2,5");

    // Written with "," on one machine, read on a "." machine, and back.
    const Result<LoadedParameters> loaded = loadMeasurementParameters(file, "Big  Cooler 1", MeasurementParameters{});
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_TRUE(loaded->warnings.empty());
    EXPECT_EQ(loaded->values.currentMa, 55);
    EXPECT_DOUBLE_EQ(loaded->values.limits.rMax, 2.5);
    EXPECT_DOUBLE_EQ(loaded->values.limits.zMin, 2.1);
    EXPECT_DOUBLE_EQ(loaded->values.limits.timeMax, 5);
    EXPECT_EQ(parameterKey("Default", "Icur").section, "Parameters");
    EXPECT_EQ(parameterKey("default", "Icur").section, "TECsParameter");  // the identifier is exact text
}

// Absent keys keep the values in force: X gets only Icur and RMin, and Y finds no keys at all.
TEST_F(SettingsFile, ATypeNeverMeasuredKeepsTheCurrentValues) {
    dir.write("Parameters.ini", "[TECsParameter]\nX_Icur=77\nX_RMin=abc\n");
    const MeasurementParameters current{10, 20, 30, {1, 2, 3, 4, 5, 6, 7, 8}};
    const Result<LoadedParameters> x = loadMeasurementParameters(file, "X", current);
    ASSERT_TRUE(x.ok()) << x.error();
    EXPECT_EQ(x->values.currentMa, 77);
    // Tmeas is absent for X, so 20 stays.
    EXPECT_EQ(x->values.measuringTimeS, 20);
    EXPECT_DOUBLE_EQ(x->values.limits.rMin, 1);  // unconvertible: the value in force stays, with a warning
    EXPECT_EQ(x->warnings, std::vector<std::string>{"[TECsParameter] X_RMin=abc is not a number; the value in force (1) is used instead"});
    const Result<LoadedParameters> y = loadMeasurementParameters(file, "Y", current);
    ASSERT_TRUE(y.ok()) << y.error();
    EXPECT_EQ(y->values.timeStepMs, 30);
    EXPECT_DOUBLE_EQ(y->values.limits.timeMax, 8);
}

TEST_F(SettingsFile, ThermostatSectionsAreRewrittenKeepingTheLogSwitch) {
    // [KT8800] holds an unknown key. [SetPoints] holds a value with a decimal ',' (S2), a T key
    // and an S key whose value is not a number.
    dir.write("Parameters.ini", "[KT8800]\nEnabled=1\nEventLog=1\nOld=x\n[SetPoints]\nS1=10\nS2=20,5\nS3=30\nT1=99\n"
                                "S4=abc\n[General]\nDefBase=B\n");
    EXPECT_FALSE(loadThermostatSettings(file, 1).enabled);  // only with the fan tool
    // Tool 2 enables the thermostat as stored.
    const ThermostatSettings loaded = loadThermostatSettings(file, 2);
    EXPECT_TRUE(loaded.enabled);
    // S keys are read in order. T1 is not a set point, and S4 is left out because its text is not
    // a number.
    EXPECT_EQ(loaded.setPoints, (std::vector<double>{10, 20.5, 30}));
    EXPECT_TRUE(loadThermostatEventLog(file));

    // The thermostat is switched off and given two set points, written with ','.
    ASSERT_TRUE(saveThermostatSettings(file, {false, {-5, 12.5}}, NumberFormat{',', '.'}));
    const IniDocument doc = file.load();
    // [KT8800] is rewritten: the unknown key goes and EventLog stays.
    EXPECT_EQ(doc.lines("KT8800"), (std::vector<std::string>{"Enabled=0", "EventLog=1"}));
    // [SetPoints] is replaced whole, so the old S3 and the rest are gone.
    EXPECT_EQ(doc.lines("SetPoints"), (std::vector<std::string>{"S1=-5", "S2=12,5"}));
    // Sections the thermostat save does not own stay as they were.
    EXPECT_EQ(doc.value("General", "DefBase"), "B");
    // A file that does not exist gives the log switch as off.
    EXPECT_FALSE(loadThermostatEventLog(IniFile(dir.file("none.ini"))));
}

// `Enabled` holds 0 or 1; anything else is named and read as 0.
TEST_F(SettingsFile, AThermostatSwitchOtherThanZeroOrOneIsNamedAndOff) {
    // None of these texts is 0 or 1.
    for (const char* text : {"2", "-1", "1e308", "on"}) {
        SCOPED_TRACE(text);
        dir.write("Parameters.ini", std::string("[KT8800]\nEnabled=") + text + "\n[SetPoints]\nS1=10\n");
        const ThermostatSettings loaded = loadThermostatSettings(file, 2);
        EXPECT_FALSE(loaded.enabled);
        // A bad switch still leaves the set points read.
        EXPECT_EQ(loaded.setPoints, std::vector<double>{10});
        ASSERT_EQ(loaded.warnings.size(), 1u);
        // The warning starts with the section, key and text, and ends with the 0 taken instead.
        EXPECT_EQ(loaded.warnings[0].rfind(std::string("[KT8800] Enabled=") + text + " ", 0), 0u) << loaded.warnings[0];
        EXPECT_NE(loaded.warnings[0].find("; 0 is used instead"), std::string::npos) << loaded.warnings[0];
    }
    dir.write("Parameters.ini", "[KT8800]\nEnabled=1\n");
    // A valid switch gives no warning.
    EXPECT_TRUE(loadThermostatSettings(file, 2).warnings.empty());
}

// The tool and the thermostat go into the file in one write, from the
// properties window and from the exit save alike: no moment leaves one of
// them saved and the other not.
TEST_F(SettingsFile, TheToolAndTheThermostatAreSavedTogether) {
    // Two different paths must write the same tool and thermostat state.
    const ThermostatSettings thermostat{true, {25, 30}};
    const std::function<Outcome()> saves[] = {
        [&] { return saveToolAndThermostat(file, 2, thermostat, NumberFormat::invariant()); },
        [&] {
            ParameterSettings parameters;
            parameters.activeTool = 2;
            return saveExitSettings(file, GeneralSettings{}, parameters, 20.0, NumberFormat::invariant(), &thermostat);
        },
    };
    for (std::size_t i = 0; i < std::size(saves); ++i) {
        SCOPED_TRACE(i);
        // Each save starts from the same file: tool 0, thermostat off, log on.
        dir.write("Parameters.ini", "[Parameters]\nActiveTool=0\n[KT8800]\nEnabled=0\nEventLog=1\n");
        ASSERT_TRUE(saves[i]());
        const IniDocument doc = file.load();
        EXPECT_EQ(doc.value("Parameters", "ActiveTool"), "2");
        // Enabled is rewritten while EventLog is kept.
        EXPECT_EQ(doc.lines("KT8800"), (std::vector<std::string>{"Enabled=1", "EventLog=1"}));
        EXPECT_EQ(doc.lines("SetPoints"), (std::vector<std::string>{"S1=25", "S2=30"}));
    }

    // A file that cannot be read gets neither.
    const std::string utf16("\xFF\xFE[\0P\0", 6);
    // The file starts like UTF-16, which the load cannot read.
    dir.write("Parameters.ini", utf16);
    EXPECT_FALSE(saveToolAndThermostat(file, 2, thermostat, NumberFormat::invariant()));
    // The failed save left every byte of the file as it was.
    EXPECT_EQ(dir.read("Parameters.ini"), utf16);
}

TEST(SetPointLines, ValueIsTheTextAfterTheLastEqualsSign) {
    // "S1=1=2" gives 2, the text after the last '='. Lower-case "s2" counts, and X is skipped. The
    // eleven-digit S3 gives 1234567890, the same as the ten-digit S4.
    EXPECT_EQ(parseSetPointLines({"S1=1=2", "s2=3", "X=4", "S3=12345678901", "S4=1234567890"}),
              (std::vector<double>{2, 3, 1234567890, 1234567890}));
}

TEST_F(SettingsFile, PortMappingsMapDescriptionsToPaths) {
    // Key names ignore case, and spaces around '=' are trimmed. The description itself may contain
    // ':' and spaces.
    dir.write("Parameters.ini", "[Devices]\nPort1=D-Udivu Model: KT5310=/dev/ttyUSB0\nport2 = THERMOSTAT KT8800 = /dev/ttyUSB1\n"
                                "Port3=no path\nPortX=A=B\nPort4==/dev/x\n");
    const auto mappings = loadPortMappings(file);
    // Only Port1 and port2 give mappings. The other three lines lack a path, a port number or a
    // description.
    ASSERT_EQ(mappings.size(), 2u);
    EXPECT_EQ(mappedPort(mappings, "D-Udivu Model: KT5310"), "/dev/ttyUSB0");
    EXPECT_EQ(mappedPort(mappings, "THERMOSTAT KT8800"), "/dev/ttyUSB1");
    // A description with no mapping gives an empty path.
    EXPECT_EQ(mappedPort(mappings, "D-Udivu Model: KT5305"), "");
}

}  // namespace
}  // namespace zm::settings
