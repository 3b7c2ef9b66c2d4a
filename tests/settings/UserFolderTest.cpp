#include "settings/UserFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "settings/TempFolder.h"

namespace zm::settings {
namespace {

namespace fs = std::filesystem;

ProcessEnvironment environment(const std::string& exe, std::map<std::string, std::string> vars) {
    return {exe, [vars](const std::string& name) -> std::optional<std::string> {
                const auto it = vars.find(name);
                return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
            }};
}

class UserFolderTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directory(dir.file("bin")); }
    std::string exe() const { return dir.file("bin/zmeter"); }
    void makeProgramFolderReadOnly() { fs::permissions(dir.file("bin"), fs::perms::owner_read | fs::perms::owner_exec); }
    test::TempFolder dir;
};

TEST_F(UserFolderTest, PointerFileNamesTheFolder) {
    dir.write("bin/install.log", "[install]\nUserFolder=/data/zmeter/\n");
    EXPECT_EQ(resolveUserFolder(environment(exe(), {})), "/data/zmeter");
    dir.write("bin/install.log", "[INSTALL]\nuserfolder=data\n");
    EXPECT_EQ(resolveUserFolder(environment(exe(), {})), dir.file("bin/data"));
}

TEST_F(UserFolderTest, WritableProgramFolderIsUsedWithoutPointerFile) {
    dir.write("bin/install.log", "[install]\nOther=1\n");
    EXPECT_EQ(resolveUserFolder(environment(exe(), {{"HOME", dir.file("home")}})), dir.file("bin"));
}

TEST_F(UserFolderTest, InstalledProgramUsesTheXdgDataFolder) {
    if (::geteuid() == 0) GTEST_SKIP() << "root can write into any folder";
    makeProgramFolderReadOnly();
    EXPECT_EQ(resolveUserFolder(environment(exe(), {{"HOME", dir.file("home")}})), dir.file("home/.local/share/zmeter"));
    EXPECT_TRUE(fs::is_directory(dir.file("home/.local/share/zmeter")));
    EXPECT_EQ(resolveUserFolder(environment(exe(), {{"HOME", dir.file("home")}, {"XDG_DATA_HOME", dir.file("xdg")}})),
              dir.file("xdg/zmeter"));
    // A relative XDG_DATA_HOME is ignored, as the convention says.
    EXPECT_EQ(resolveUserFolder(environment(exe(), {{"HOME", dir.file("home")}, {"XDG_DATA_HOME", "rel"}})),
              dir.file("home/.local/share/zmeter"));
}

TEST(JoinPath, UsesOneSeparator) {
    EXPECT_EQ(joinPath("/a", "b.ini"), "/a/b.ini");
    EXPECT_EQ(joinPath("/a/", "b.ini"), "/a/b.ini");
    EXPECT_EQ(joinPath("", "b.ini"), "b.ini");
}

TEST(CurrentProcess, FindsThisExecutable) {
    const ProcessEnvironment env = currentProcessEnvironment();
    EXPECT_TRUE(fs::exists(env.executablePath));
    EXPECT_TRUE(env.variable("PATH").has_value());
}

}  // namespace
}  // namespace zm::settings
