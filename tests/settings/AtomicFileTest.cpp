/*
 * Exercises readWholeFile and the two atomic writers, each test in a temporary folder of its own.
 * readWholeFile tells a path with nothing at it (Missing) from one that exists but cannot be read
 * as a file (Failed). writeFileAtomically and writeFileAtomicallyWith put the new content into a
 * file beside the target, which then takes the target's place. The tests check that the mode is
 * kept, that a symbolic link is followed and stays a link, and that a failure leaves the old
 * content and no extra entry. Every refusal comes back as Outcome error text naming the path at
 * fault.
 */
#include "common/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "support/TempFolder.h"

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
    // The first content is longer than the second, so a rewrite in place without truncation would
    // leave its tail behind and fail the comparison below.
    ASSERT_TRUE(writeFileAtomically(dir.file("a.ini"), "first version, rather long\n"));
    ASSERT_TRUE(writeFileAtomically(dir.file("a.ini"), "second\n"));
    const FileText read = readWholeFile(dir.file("a.ini"));
    ASSERT_EQ(read.status, FileText::Status::Ok);
    EXPECT_EQ(read.text, "second\n");
    // Exactly one entry in the folder shows the temporary was not left beside a.ini.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(AtomicFile, KeepsPermissionsOfTheReplacedFile) {
    test::TempFolder dir;
    dir.write("p.ini", "x");
    // Mode 0640 gives others no read, so a replacement created with an ordinary default mode would
    // show up as different.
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
    // Replacing the link path itself would turn it into a regular file; instead the link must
    // survive and the file it points to must take the new text.
    EXPECT_TRUE(fs::is_symlink(dir.file("link.ini")));
    EXPECT_EQ(dir.read("real.ini"), "new");
}

TEST(AtomicFile, FailureIsReportedAndTheOldFileSurvives) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    test::TempFolder dir;
    dir.write("keep.ini", "precious");
    // Only the folder is made read-only; keep.ini itself stays writable, so its unchanged content
    // shows that nothing is written into the target in place when no file can be created beside
    // it.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const Outcome outcome = writeFileAtomically(dir.file("keep.ini"), "lost?");
    // Restored before any check so the temporary folder can still be removed afterwards.
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_FALSE(outcome);
    EXPECT_FALSE(outcome.error().empty());
    EXPECT_EQ(dir.read("keep.ini"), "precious");
    // A target whose folder does not exist is refused as well.
    EXPECT_FALSE(writeFileAtomically(dir.file("no/such/folder.ini"), "x"));
    EXPECT_EQ(outcome.error(), "this user may not create files in the folder " + dir.path());
}

// What keeps a file from being written is told in the operator's words,
// naming the folder or the file at fault.
TEST(AtomicFile, AWriteThatCannotBeginSaysWhy) {
    test::TempFolder dir;
    dir.write("plain.txt", "x");
    fs::create_directory(dir.file("sub"));
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {dir.file("missing/out.txt"), "the folder " + dir.file("missing") + " does not exist"},
        {dir.file("plain.txt/out.txt"), dir.file("plain.txt") + " is not a folder"},
        {dir.file("sub"), dir.file("sub") + " is a folder"},
        {"/dev/null", "/dev/null is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(writeFileAtomically(c.path, "text").error(), c.error);
        bool ran = false;
        // Called with the same refused paths, the callback form must fail with the same words, and
        // must do so before it ever runs the writer.
        const Outcome byName = writeFileAtomicallyWith(c.path, [&](int, const std::string&) {
            ran = true;
            return Outcome::success();
        });
        EXPECT_EQ(byName.error(), c.error);
        EXPECT_FALSE(ran) << "the writer runs only where the file can be written";
    }
    EXPECT_EQ(dir.read("plain.txt"), "x");
}

// A writer that opens its output by name gets an existing file beside the
// target; what it writes there replaces the target, through a link, keeping
// the mode; a failed writer leaves the target and no temporary behind.
TEST(AtomicFile, AWriterByNameFillsAFileThatReplacesTheTarget) {
    test::TempFolder dir;
    dir.write("real.txt", "old");
    fs::permissions(dir.file("real.txt"), fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(dir.file("real.txt"), dir.file("link.txt"));
    std::string given;
    const Outcome written = writeFileAtomicallyWith(dir.file("link.txt"), [&](int, const std::string& name) {
        given = name;
        std::FILE* f = std::fopen(name.c_str(), "wb");  // as a library opens its output
        const bool ok = f && std::fputs("new", f) >= 0;
        // fclose is checked too, since buffered output may only fail when it is flushed at close.
        return f && std::fclose(f) == 0 && ok ? Outcome::success() : Outcome::failure("not written");
    });
    ASSERT_TRUE(written) << written.error();
    // The name handed to the writer lies in the folder of the link, which here is also the folder
    // of the real file.
    EXPECT_EQ(fs::path(given).parent_path(), fs::path(dir.path()));
    EXPECT_TRUE(fs::is_symlink(dir.file("link.txt")));
    EXPECT_EQ(dir.read("real.txt"), "new");
    EXPECT_EQ(fs::status(dir.file("real.txt")).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    const Outcome failed = writeFileAtomicallyWith(dir.file("real.txt"), [](int, const std::string& name) {
        std::FILE* f = std::fopen(name.c_str(), "wb");
        if (f) std::fclose(f);
        return Outcome::failure("the writer gave up");
    });
    EXPECT_EQ(failed.error(), "the writer gave up");
    EXPECT_EQ(dir.read("real.txt"), "new");
    // Two entries, real.txt and link.txt: the temporary that the failed writer filled has been
    // removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace zm
