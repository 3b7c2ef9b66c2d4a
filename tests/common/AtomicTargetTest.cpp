// What the one atomic-write path writes over: only regular files, through
// symbolic links to their final target, keeping the owner and the mode;
// and what a whole-file read refuses to read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/AtomicFile.h"

namespace zm {
namespace {

namespace fs = std::filesystem;

// Tests the single atomic-write path, reached both by handing it bytes and by a filler that writes
// the temporary file by its path. It writes only over regular files and follows symbolic links,
// including relative, chained and dangling ones, to their final target. Superuser writes keep the
// file's owner and mode, and a failed fill keeps the old file and leaves no temporary behind. It
// also tests readWholeFile, which refuses non-regular files, folders and files over a byte limit,
// and reports a missing file as its own status. Folder gives each test a fresh folder named by
// process id, with a real/ subfolder, and removes it again.
struct Folder {
    // Any leftover from an earlier run with the same process id is removed first, so the entry
    // counts start from a known state.
    Folder() : path(fs::temp_directory_path() / ("zm-atomic-target-" + std::to_string(::getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path / "real");
    }
    ~Folder() { fs::remove_all(path); }
    std::string operator/(const char* name) const { return (path / name).string(); }
    fs::path path;
};

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts the entries directly in a folder, without descending, so that any temporary file left
// beside the target would change the count.
std::size_t entriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Both ways into the one path: bytes, and a filler that writes by path.
Outcome writeBothWays(const std::string& path, const std::string& bytes, bool byPath) {
    if (!byPath) return writeFileAtomically(path, bytes);
    // The filler ignores its int argument and writes through the temporary path. A stream that
    // fails after close turns into an Outcome failure.
    return writeFileAtomicallyWith(path, [&bytes](int, const std::string& temporaryPath) {
        std::ofstream out(temporaryPath, std::ios::binary | std::ios::trunc);
        out << bytes;
        out.close();
        return out ? Outcome::success() : Outcome::failure("cannot write " + temporaryPath);
    });
}

TEST(AtomicTarget, OnlyARegularFileIsWrittenOver) {
    const Folder f;
    ASSERT_EQ(::mkfifo((f / "fifo").c_str(), 0600), 0);
    fs::create_symlink(f / "fifo", f / "link-to-fifo");
    for (const bool byPath : {false, true}) {
        // A FIFO, a link to that FIFO, and a character device are each refused in both ways, with
        // the "is not a regular file" message.
        for (const std::string& target : {f / "fifo", f / "link-to-fifo", std::string("/dev/null")}) {
            SCOPED_TRACE(target + (byPath ? " by path" : ""));
            const Outcome written = writeBothWays(target, "x", byPath);
            EXPECT_FALSE(written);
            EXPECT_NE(written.error().find("is not a regular file"), std::string::npos) << written.error();
        }
        EXPECT_TRUE(fs::is_fifo(f / "fifo"));
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
        // The three entries must be real/, the FIFO and the link; a fourth would be a temporary
        // file left behind by a refused write.
        EXPECT_EQ(entriesIn(f.path), 3u);  // real/, fifo and the link: no temporary file left
    }
}

TEST(AtomicTarget, ALinkIsWrittenThroughToItsFinalTargetBesideIt) {
    for (const bool byPath : {false, true}) {
        SCOPED_TRACE(byPath ? "by path" : "bytes");
        const Folder f;
        std::ofstream(f.path / "real" / "old.pdf") << "old";
        // The link target is relative, so it has to be resolved from the link's own folder and not
        // from the working directory.
        fs::create_symlink("real/old.pdf", f.path / "relative");      // relative to the link's folder
        fs::create_symlink(f / "relative", f.path / "chain");          // a link to a link
        fs::create_symlink(f.path / "real" / "new.pdf", f.path / "dangling");  // target not there yet
        fs::create_symlink(f / "loop-b", f.path / "loop-a");
        fs::create_symlink(f / "loop-a", f.path / "loop-b");

        ASSERT_TRUE(writeBothWays(f / "chain", "through the chain", byPath));
        EXPECT_EQ(bytesOf(f / "real/old.pdf"), "through the chain");
        ASSERT_TRUE(writeBothWays(f / "dangling", "created", byPath));
        EXPECT_EQ(bytesOf(f / "real/new.pdf"), "created");
        // The links must still be links after the writes, so the new file went to the target and
        // did not replace the link.
        for (const char* link : {"relative", "chain", "dangling"}) EXPECT_TRUE(fs::is_symlink(f.path / link)) << link;
        EXPECT_EQ(entriesIn(f.path / "real"), 2u);

        EXPECT_FALSE(writeBothWays(f / "loop-a", "never", byPath));
        EXPECT_TRUE(fs::is_symlink(f.path / "loop-a"));
        // The six entries are real/, relative, chain, dangling, loop-a and loop-b; the failed
        // write on the loop left nothing behind.
        EXPECT_EQ(entriesIn(f.path), 6u);
    }
}

TEST(AtomicTarget, AFileWrittenOverByTheSuperuserKeepsItsOwnerAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can write over another user's file";
    for (const bool byPath : {false, true}) {
        SCOPED_TRACE(byPath ? "by path" : "bytes");
        const Folder f;
        const std::string path = f / "users.pdf";
        std::ofstream(path) << "the user's";
        const uid_t nobody = 65534;
        ASSERT_EQ(::chown(path.c_str(), nobody, nobody), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
        ASSERT_TRUE(writeBothWays(path, "rewritten by root", byPath));
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, nobody);
        EXPECT_EQ(st.st_gid, nobody);
        // Masking with 07777 keeps the permission bits, including the set-id and sticky bits, and
        // drops the file type.
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(bytesOf(path), "rewritten by root");
    }
}

TEST(AtomicTarget, AFailedFillLeavesTheOldFileAndNoTemporary) {
    const Folder f;
    std::ofstream(f.path / "keep.xlsx") << "old";
    const Outcome written = writeFileAtomicallyWith(
        f / "keep.xlsx", [](int, const std::string&) { return Outcome::failure("the library gave up"); });
    EXPECT_FALSE(written);
    // The filler's own error text must come back unchanged, and neither the old bytes nor the
    // folder's two entries may change.
    EXPECT_EQ(written.error(), "the library gave up");
    EXPECT_EQ(bytesOf(f / "keep.xlsx"), "old");
    EXPECT_EQ(entriesIn(f.path), 2u);
    // An empty path must fail rather than write anything.
    EXPECT_FALSE(writeFileAtomically("", "x"));
}

TEST(WholeFileRead, OnlyRegularFilesWithinTheLimitAreRead) {
    const Folder f;
    ASSERT_EQ(::mkfifo((f / "fifo").c_str(), 0600), 0);
    std::ofstream(f.path / "small") << std::string(1000, 'a');
    struct Case {
        std::string path;
        std::int64_t limit;
        const char* error;  // empty: read
    };
    // The limit cases are 999 and 1000 against a file of exactly 1000 bytes, so a file the size of
    // the limit is still read.
    const Case cases[] = {
        {"/dev/zero", kWholeFileLimit, "is not a regular file"},
        {f / "fifo", kWholeFileLimit, "is not a regular file"},  // and does not wait for a writer
        {f / "real", kWholeFileLimit, "is a folder"},
        {f / "small", 999, "is larger than"},
        {f / "small", 1000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " limit " + std::to_string(c.limit));
        const FileText read = readWholeFile(c.path, c.limit);
        if (std::string(c.error).empty()) {
            EXPECT_EQ(read.status, FileText::Status::Ok) << read.error;
            EXPECT_EQ(read.text.size(), 1000u);
        } else {
            EXPECT_EQ(read.status, FileText::Status::Failed);
            EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
        }
    }
    // A path that does not exist gets Missing, not Failed, so callers can tell an absent file from
    // one they cannot read.
    EXPECT_EQ(readWholeFile(f / "none").status, FileText::Status::Missing);
}

}  // namespace
}  // namespace zm
