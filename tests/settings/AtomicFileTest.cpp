#include "common/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "settings/TempFolder.h"

namespace zm {
namespace {

namespace fs = std::filesystem;

TEST(AtomicFile, MissingFileIsMissingNotFailed) {
    test::TempFolder dir;
    EXPECT_EQ(readWholeFile(dir.file("none.ini")).status, FileText::Status::Missing);
    EXPECT_EQ(readWholeFile(dir.path()).status, FileText::Status::Failed);  // a folder is no file
}

TEST(AtomicFile, ReplacesContentAndLeavesNoTemporaryBehind) {
    test::TempFolder dir;
    ASSERT_TRUE(writeFileAtomically(dir.file("a.ini"), "first version, rather long\n"));
    ASSERT_TRUE(writeFileAtomically(dir.file("a.ini"), "second\n"));
    const FileText read = readWholeFile(dir.file("a.ini"));
    ASSERT_EQ(read.status, FileText::Status::Ok);
    EXPECT_EQ(read.text, "second\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(AtomicFile, KeepsPermissionsOfTheReplacedFile) {
    test::TempFolder dir;
    dir.write("p.ini", "x");
    fs::permissions(dir.file("p.ini"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(writeFileAtomically(dir.file("p.ini"), "y"));
    EXPECT_EQ(fs::status(dir.file("p.ini")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(AtomicFile, WritesThroughASymbolicLink) {
    test::TempFolder dir;
    dir.write("real.ini", "old");
    fs::create_symlink(dir.file("real.ini"), dir.file("link.ini"));
    ASSERT_TRUE(writeFileAtomically(dir.file("link.ini"), "new"));
    EXPECT_TRUE(fs::is_symlink(dir.file("link.ini")));
    EXPECT_EQ(dir.read("real.ini"), "new");
}

TEST(AtomicFile, FailureIsReportedAndTheOldFileSurvives) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    test::TempFolder dir;
    dir.write("keep.ini", "precious");
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const WriteOutcome outcome = writeFileAtomically(dir.file("keep.ini"), "lost?");
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_FALSE(outcome);
    EXPECT_FALSE(outcome.error.empty());
    EXPECT_EQ(dir.read("keep.ini"), "precious");
    EXPECT_FALSE(writeFileAtomically(dir.file("no/such/folder.ini"), "x"));
}

}  // namespace
}  // namespace zm
