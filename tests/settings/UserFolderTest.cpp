/*
 * Tests how resolveUserFolder picks the folder for a user's files from a ProcessEnvironment, which
 * holds the executable path and a variable lookup. An install.log beside the program can name that
 * folder. A writable program folder holding install.log or Parameters.ini, in any spelling, is
 * used itself. Otherwise the zmeter folder under XDG_DATA_HOME or HOME/.local/share is created and
 * used, and with no HOME the program folder remains. joinPath and the environment of the running
 * process are checked as well.
 */
#include "settings/UserFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/TempFolder.h"

namespace zm::settings {
namespace {

namespace fs = std::filesystem;

// The lambda holds its own copy of vars, so the environment stays usable after the map passed in
// is gone.
ProcessEnvironment environment(const std::string& exe, std::map<std::string, std::string> vars) {
    return {exe, [vars](const std::string& name) -> std::optional<std::string> {
                const auto it = vars.find(name);
                return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
            }};
}

class UserFolderTest : public ::testing::Test {
protected:
    // Only the bin folder is made; no executable file is created there.
    void SetUp() override { fs::create_directory(dir.file("bin")); }
    std::string exe() const { return dir.file("bin/zmeter"); }
    void makeProgramFolderReadOnly() { fs::permissions(dir.file("bin"), fs::perms::owner_read | fs::perms::owner_exec); }
    test::TempFolder dir;
};

TEST_F(UserFolderTest, PointerFileNamesTheFolder) {
    dir.write("bin/install.log", "[install]\nUserFolder=/data/zmeter/\n");
    // An absolute folder is taken as written, minus its trailing separator.
    EXPECT_EQ(resolveUserFolder(environment(exe(), {})), "/data/zmeter");
    dir.write("bin/install.log", "[INSTALL]\nuserfolder=data\n");
    // Section and key match in any case, and a relative folder is resolved against the program's
    // folder.
    EXPECT_EQ(resolveUserFolder(environment(exe(), {})), dir.file("bin/data"));
}

TEST_F(UserFolderTest, WritableProgramFolderIsUsedWithoutPointerFile) {
    dir.write("bin/install.log", "[install]\nOther=1\n");
    EXPECT_EQ(resolveUserFolder(environment(exe(), {{"HOME", dir.file("home")}})), dir.file("bin"));
}

TEST_F(UserFolderTest, InstalledProgramUsesTheXdgDataFolder) {
    makeProgramFolderReadOnly();
    // The data folder is created as well as returned.
    EXPECT_EQ(resolveUserFolder(environment(exe(), {{"HOME", dir.file("home")}})), dir.file("home/.local/share/zmeter"));
    EXPECT_TRUE(fs::is_directory(dir.file("home/.local/share/zmeter")));
    // A set XDG_DATA_HOME takes the place of HOME/.local/share.
    EXPECT_EQ(resolveUserFolder(environment(exe(), {{"HOME", dir.file("home")}, {"XDG_DATA_HOME", dir.file("xdg")}})),
              dir.file("xdg/zmeter"));
    // A relative XDG_DATA_HOME is ignored, as the convention says.
    EXPECT_EQ(resolveUserFolder(environment(exe(), {{"HOME", dir.file("home")}, {"XDG_DATA_HOME", "rel"}})),
              dir.file("home/.local/share/zmeter"));
}

// Root can write into /usr/bin, and a program folder one can write into is
// still no user folder: only the files a portable copy keeps beside itself
// make it one.
struct ProgramFolderCase {
    const char* name;
    const char* file;  // written beside the program; nullptr: none
    bool portable;     // the program folder is the user folder
};

const ProgramFolderCase kProgramFolders[] = {
    {"NothingBesideTheProgram", nullptr, false},
    {"OtherFilesBesideTheProgram", "vekltd.tec", false},
    {"SettingsBesideTheProgram", "Parameters.ini", true},
    {"SettingsSpelledAsOnWindows", "PARAMETERS.INI", true},
    {"PointerFileWithoutFolder", "install.log", true},
};

// Lets googletest print a case by its name instead of its bytes.
void PrintTo(const ProgramFolderCase& c, std::ostream* os) { *os << c.name; }

class WritableProgramFolderTest : public UserFolderTest, public ::testing::WithParamInterface<ProgramFolderCase> {};

TEST_P(WritableProgramFolderTest, IsTheUserFolderOnlyForAPortableCopy) {
    const ProgramFolderCase& c = GetParam();
    if (c.file) dir.write(std::string("bin/") + c.file, "[General]\n");
    const std::string xdg = dir.file("home/.local/share/zmeter");
    const std::string folder = resolveUserFolder(environment(exe(), {{"HOME", dir.file("home")}}));
    EXPECT_EQ(folder, c.portable ? dir.file("bin") : xdg);
    // Only a non-portable result creates the data folder.
    EXPECT_EQ(fs::exists(xdg), !c.portable) << "the data folder is made only when it is used";
}

INSTANTIATE_TEST_SUITE_P(Files, WritableProgramFolderTest, ::testing::ValuesIn(kProgramFolders),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserFolderTest, WithoutAHomeTheProgramFolderStillServesForReading) {
    EXPECT_EQ(resolveUserFolder(environment(exe(), {})), dir.file("bin"));
}

TEST(JoinPath, UsesOneSeparator) {
    EXPECT_EQ(joinPath("/a", "b.ini"), "/a/b.ini");
    EXPECT_EQ(joinPath("/a/", "b.ini"), "/a/b.ini");
    // An empty folder gives the bare name, without a leading separator.
    EXPECT_EQ(joinPath("", "b.ini"), "b.ini");
}

TEST(CurrentProcess, FindsThisExecutable) {
    const ProcessEnvironment env = currentProcessEnvironment();
    EXPECT_TRUE(fs::exists(env.executablePath));
    // Assumes the tests run with PATH set.
    EXPECT_TRUE(env.variable("PATH").has_value());
}

}  // namespace
}  // namespace zm::settings
