// The crash-safe writes the history files go through: what they refuse,
// what they keep of the file they replace, and the temporary files an
// interrupted write leaves behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "common/AtomicFile.h"
#include "HistoryTestSupport.h"

namespace zm {
namespace {

namespace fs = std::filesystem;

// No write bit is set for anyone, so mayWriteFile must refuse the file.
const fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
// An unusual mode, so the append test can see that the replaced file carries the old mode over.
const fs::perms kGroupWritable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::group_write;

// The id of a process that has ended.
pid_t endedProcess() {
    // Forks a child that exits at once and reaps it, so the returned pid belongs to no running
    // process unless the system reuses it. _exit makes the child skip the parent's atexit handlers
    // and stream flushes.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

// The file and a symlink to it are both refused by mayWriteFile, writeFileAtomically and
// appendFileAtomically. The bytes and the mode stay as they were, and no temporary file is left
// beside them.
TEST(AtomicWrite, AReadOnlyFileIsRefusedAndKeepsItsBytesAndMode) {
    test::ScratchFolder folder;
    const std::string path = folder.file("h.txt");
    test::writeBytes(path, "precious\n");
    fs::permissions(path, kReadOnly);
    fs::create_symlink(path, folder.file("link.txt"));

    for (const std::string& target : {path, folder.file("link.txt")}) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(mayWriteFile(target));
        const Outcome written = writeFileAtomically(target, "replaced\n");
        EXPECT_FALSE(written);
        EXPECT_NE(written.error().find("read-only"), std::string::npos) << written.error();
        const Outcome appended = appendFileAtomically(target, "more\n");
        EXPECT_FALSE(appended);
        EXPECT_EQ(test::readBytes(path), "precious\n");
        EXPECT_EQ(fs::status(path).permissions(), kReadOnly);
    }
    EXPECT_EQ(filesIn(folder.path()), (std::vector<std::string>{"h.txt", "link.txt"}));
}

TEST(AtomicWrite, AppendKeepsTheBytesAndTheModeAndStreamsThroughALink) {
    test::ScratchFolder folder;
    const std::string path = folder.file("h.txt");
    std::string bytes;
    // 251 is prime, so the pattern's period never lines up with power-of-two chunk sizes; a chunk
    // that is skipped or copied twice changes the bytes.
    for (int i = 0; i < 2500000; ++i) bytes += static_cast<char>(i % 251);  // more than one copy chunk
    test::writeBytes(path, bytes);
    fs::permissions(path, kGroupWritable);
    fs::create_symlink(path, folder.file("link.txt"));

    // The append goes through link.txt: the bytes land in h.txt, and the link stays a link rather
    // than becoming a regular file.
    ASSERT_TRUE(appendFileAtomically(folder.file("link.txt"), "tail\n"));
    EXPECT_EQ(test::readBytes(path), bytes + "tail\n");
    EXPECT_EQ(fs::status(path).permissions(), kGroupWritable);
    EXPECT_TRUE(fs::is_symlink(folder.file("link.txt")));
    EXPECT_EQ(filesIn(folder.path()), (std::vector<std::string>{"h.txt", "link.txt"}));
}

// A FileStamp is taken from the open file before another writer changes it. appendFileAtomically
// then refuses with an error about the change and leaves the other writer's bytes alone.
TEST(AtomicWrite, AppendRefusesAFileChangedSinceItWasLookedAt) {
    test::ScratchFolder folder;
    const std::string path = folder.file("h.txt");
    test::writeBytes(path, "one\n");
    FileStamp seen;
    {
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(stampOfOpenFile(fd, seen));
        ::close(fd);
    }
    test::writeBytes(path, "one\ntwo from someone else\n");
    const Outcome outcome = appendFileAtomically(path, "three\n", &seen);
    EXPECT_FALSE(outcome);
    EXPECT_NE(outcome.error().find("changed"), std::string::npos) << outcome.error();
    EXPECT_EQ(test::readBytes(path), "one\ntwo from someone else\n");
}

// Temporary files are named ".<name>.tmp<pid>-<n>". A write removes those of its own target whose
// pid is no longer running. It keeps those of a live process, those of other targets, and names
// that do not fit the pattern.
TEST(AtomicWrite, TemporaryFilesOfAnEndedWriterGoAtTheNextWrite) {
    test::ScratchFolder folder;
    const std::string path = folder.file("h.txt");
    test::writeBytes(path, "old\n");
    const std::string ended = std::to_string(endedProcess());
    const std::string live = std::to_string(::getpid());
    const std::vector<std::string> left = {
        ".h.txt.tmp" + ended + "-0",   // an interrupted write of h.txt: goes
        ".h.txt.tmp" + ended + "-17",  // goes
        ".h.txt.tmp" + live + "-999",  // a write still going on: stays
        ".g.txt.tmp" + ended + "-0",   // another file's: not this write's business
        ".h.txt.tmpnotes",             // not a temporary file's name
    };
    for (const std::string& name : left) test::writeBytes(folder.file(name), "partial");

    ASSERT_TRUE(writeFileAtomically(path, "new\n"));
    EXPECT_EQ(filesIn(folder.path()), (std::vector<std::string>{".g.txt.tmp" + ended + "-0", ".h.txt.tmp" + live + "-999",
                                                               ".h.txt.tmpnotes", "h.txt"}));
    // A leftover that appears after the first write is removed by the following append too, so
    // both kinds of write do the cleanup.
    test::writeBytes(folder.file(".h.txt.tmp" + ended + "-3"), "partial");
    ASSERT_TRUE(appendFileAtomically(path, "more\n"));
    EXPECT_FALSE(fs::exists(folder.file(".h.txt.tmp" + ended + "-3")));
    EXPECT_EQ(test::readBytes(path), "new\nmore\n");
}

// A folder is never replaced by a file, append never creates a missing file, and a missing parent
// folder makes the write fail.
TEST(AtomicWrite, AFolderOrAMissingFolderIsNoTarget) {
    test::ScratchFolder folder;
    fs::create_directory(folder.file("sub"));
    EXPECT_FALSE(writeFileAtomically(folder.file("sub"), "x"));
    EXPECT_TRUE(fs::is_directory(folder.file("sub")));
    EXPECT_FALSE(appendFileAtomically(folder.file("missing.txt"), "x"));
    EXPECT_FALSE(fs::exists(folder.file("missing.txt")));
    EXPECT_FALSE(writeFileAtomically(folder.file("no/such/folder.txt"), "x"));
}

}  // namespace
}  // namespace zm
