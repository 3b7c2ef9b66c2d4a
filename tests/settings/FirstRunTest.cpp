// A user folder the program has never used gets the default settings and
// the shipped samples; what a user already has is never written over.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/TempFolder.h"
#include "corrections/UnusableTerms.h"
#include "settings/AppSettings.h"
#include "settings/FirstRun.h"
#include "tecbase/TecBase.h"

namespace zm::test {
namespace {

namespace fs = std::filesystem;
using settings::prepareUserFolder;

const NumberFormat kNf = NumberFormat::invariant();

TEST(FirstRunTest, NewFolderGetsDefaultSettingsAndTheSamples) {
    TempFolder user, samples;
    samples.write("vekltd.tec", "[1stage]\nT1=30 30 30 30 0.8 254 1.4 1.4 1.6 1.75E-5 100 0.5\n");

    // Given an empty user folder and a sample folder, prepareUserFolder writes Parameters.ini and
    // copies each sample, listing the names it created in the order shown.
    const settings::FirstRunOutcome outcome = prepareUserFolder(user.path(), samples.path(), kNf);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.created, (std::vector<std::string>{"Parameters.ini", "vekltd.tec"}));
    EXPECT_EQ(user.read("vekltd.tec"), samples.read("vekltd.tec"));

    // The written Parameters.ini must read back without problems and give the same values that a
    // default-constructed StartupSettings holds.
    const settings::StartupSettings read = settings::loadStartupSettings(IniFile(user.file("Parameters.ini")));
    EXPECT_FALSE(read.problems.any()) << read.problems.error;
    const settings::StartupSettings defaults;
    EXPECT_EQ(read.parameters.currentMa, defaults.parameters.currentMa);
    EXPECT_EQ(read.general.defBase, defaults.general.defBase);
    EXPECT_DOUBLE_EQ(read.referenceTemperature, defaults.referenceTemperature);
}

TEST(FirstRunTest, FilesAlreadyThereInAnySpellingStayAsTheyAre) {
    TempFolder user, samples;
    samples.write("vekltd.tec", "[1stage]\nSample=1\n");
    samples.write("comments.ini", "[Comments]\n");
    user.write("parameters.INI", "[General]\nCorrMode=2\n");
    user.write("VEKLTD.TEC", "[1stage]\nMine=1\n");

    // Existing files match the settings file and the samples without regard to case, so only
    // comments.ini, which has no counterpart, is created.
    const settings::FirstRunOutcome outcome = prepareUserFolder(user.path(), samples.path(), kNf);
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.created, std::vector<std::string>{"comments.ini"});
    EXPECT_EQ(user.read("parameters.INI"), "[General]\nCorrMode=2\n");
    EXPECT_EQ(user.read("VEKLTD.TEC"), "[1stage]\nMine=1\n");
    // No second file in the program's own spelling appears beside the user's.
    EXPECT_FALSE(fs::exists(user.file("Parameters.ini")));
    EXPECT_FALSE(fs::exists(user.file("vekltd.tec")));
}

TEST(FirstRunTest, AMissingFolderIsReported) {
    TempFolder user;
    fs::remove_all(user.path());
    // The sample folder is left empty here; only a non-empty error is checked.
    EXPECT_NE(prepareUserFolder(user.path(), {}, kNf).error, "");
}

TEST(FirstRunTest, SamplesAreFoundBesideTheInstalledProgramFirst) {
    TempFolder prefix, fallback;
    fs::create_directories(prefix.file("bin"));
    // The executable sits in prefix/bin, and the variable lookup is empty.
    settings::ProcessEnvironment env{prefix.file("bin/zmeter"), {}};
    // Without prefix/share/zmeter the fallback is returned if it exists; a fallback that does not
    // exist gives an empty string.
    EXPECT_EQ(settings::sampleDataFolder(env, fallback.path()), fallback.path());
    EXPECT_EQ(settings::sampleDataFolder(env, prefix.file("nowhere")), "");

    fs::create_directories(prefix.file("share/zmeter"));
    // Once share/zmeter exists beside bin it wins over the fallback; the two are compared as
    // fs::path rather than as strings.
    EXPECT_EQ(fs::path(settings::sampleDataFolder(env, fallback.path())), fs::path(prefix.file("share/zmeter")));
}

// The TEC base the program ships: every record reads completely and gives
// every correction term, so corrections work from the first run on. Each
// section has the "Default" that the start-up and every mode switch select,
// so the type list never starts empty.
TEST(FirstRunTest, ShippedTecBaseIsCompleteForEveryCoolerType) {
    // ZM_SAMPLE_DATA_DIR is a macro for the folder of the shipped samples.
    const TecBase base(std::string(ZM_SAMPLE_DATA_DIR) + "/vekltd.tec");
    for (CoolerMode mode : {CoolerMode::SingleStage, CoolerMode::TwoStage}) {
        const std::string_view section = sectionForMode(mode);
        const std::vector<std::string> ids = base.identifiers(section);
        // More than one identifier: the Default plus at least one real cooler record.
        EXPECT_GT(ids.size(), 1u) << section;
        EXPECT_EQ(std::count(ids.begin(), ids.end(), std::string(kDefaultCoolerId)), 1) << section;
        for (const std::string& id : ids) {
            SCOPED_TRACE(id);
            RecordState state;
            if (id == kDefaultCoolerId) {
                // The Default reads as LoadedDefault and is left out of the geometry and term
                // checks.
                EXPECT_EQ(readRecord(base, mode, id, state).status, RecordReadOutcome::Status::LoadedDefault);
                continue;
            }
            EXPECT_EQ(readRecord(base, mode, id, state).status, RecordReadOutcome::Status::Loaded);
            EXPECT_TRUE(state.geometryValid);
            // An empty list from unusableTerms means no correction term of this record is missing
            // for this mode.
            EXPECT_TRUE(unusableTerms(state.record, mode).empty());
        }
    }
}

}  // namespace
}  // namespace zm::test
