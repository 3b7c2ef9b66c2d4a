// The files of one command checked together: an output never names an
// input or another output, whatever path leads to it.
#include "common/CommandFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace zm {
namespace {

namespace fs = std::filesystem;

// Tests checkCommandFiles, which refuses a command whose output names one of its inputs, or
// another output, by any path. That covers a repeated name, a path through "..", symbolic links, a
// relative link, a hard link and a dangling link. It also refuses empty names, folders, FIFOs,
// devices and a missing parent folder. checkFilesApart makes only the clash checks, and sameFile
// compares two paths by what they lead to. Folder builds every kind of file the cases need in a
// fresh per-process temporary folder and removes it afterwards.
struct Folder {
    Folder() : path(fs::temp_directory_path() / ("zm-command-files-" + std::to_string(::getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path / "sub");
        std::ofstream(path / "h.txt") << "history\n";
        std::ofstream(path / "c.txt") << "comment\n";
        fs::create_symlink(path / "h.txt", path / "link.txt");
        // The relative link is resolved from sub/, so "../h.txt" leads to the same h.txt as the
        // absolute link.
        fs::create_symlink("../h.txt", path / "sub" / "relative-link.txt");
        fs::create_hard_link(path / "h.txt", path / "hard.txt");
        // new.pdf is never created, so this link dangles, which lets the cases name one file that
        // does not exist yet by two paths.
        fs::create_symlink(path / "new.pdf", path / "dangling.pdf");
        ::mkfifo((path / "fifo").c_str(), 0600);
    }
    ~Folder() { fs::remove_all(path); }
    std::string operator/(const char* name) const { return (path / name).string(); }
    fs::path path;
};

TEST(CommandFiles, AnOutputNamingAnInputOrAnotherOutputIsRefused) {
    const Folder f;
    const std::string dotted = (f.path / "sub" / ".." / "h.txt").string();
    struct Case {
        const char* what;
        std::vector<NamedFile> inputs, outputs;
        const char* named;  // in the message; empty when the files are fine
    };
    // For each case, named is the text the error must contain; it is empty when the files are
    // fine.
    const Case cases[] = {
        {"the same path", {{"--print-history", f / "h.txt"}}, {{"--pdf", f / "h.txt"}}, "--print-history"},
        {"another path to it", {{"--print-history", f / "h.txt"}}, {{"--pdf", dotted}}, "--print-history"},
        {"a symbolic link", {{"--history", f / "h.txt"}}, {{"--report-pdf", f / "link.txt"}}, "--history"},
        {"a relative link", {{"--history", f / "h.txt"}}, {{"--report-xlsx", f / "sub/relative-link.txt"}},
         "--history"},
        {"a hard link", {{"--history", f / "h.txt"}}, {{"--dump-samples", f / "hard.txt"}}, "--history"},
        {"the second input", {{"--print-history", f / "h.txt"}, {"--comment", f / "c.txt"}},
         {{"--pdf", f / "c.txt"}}, "--comment"},
        {"two outputs, one file", {}, {{"--report-pdf", f / "x.out"}, {"--report-xlsx", f / "x.out"}},
         "--report-xlsx"},
        {"two outputs through a dangling link", {}, {{"--report-pdf", f / "new.pdf"}, {"--csv", f / "dangling.pdf"}},
         "--report-pdf"},
        {"an empty output", {}, {{"--report-pdf", ""}}, "--report-pdf names no file"},
        {"an empty input", {{"--comment", ""}}, {{"--pdf", f / "a.pdf"}}, "--comment names no file"},
        {"a folder", {}, {{"--pdf", f / "sub"}}, "is a folder"},
        {"a FIFO", {}, {{"--csv", f / "fifo"}}, "is not a regular file"},
        {"a device", {}, {{"--pdf", "/dev/null"}}, "is not a regular file"},
        {"a missing folder", {}, {{"--pdf", f / "no/a.pdf"}}, "does not exist"},
        {"distinct files", {{"--history", f / "h.txt"}}, {{"--pdf", f / "a.pdf"}, {"--csv", f / "b.csv"}}, ""},
        {"a new file through a link", {}, {{"--pdf", f / "dangling.pdf"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome checked = checkCommandFiles(c.inputs, c.outputs);
        EXPECT_EQ(checked.ok(), std::string(c.named).empty()) << checked.error();
        // For the cases that are fine, c.named is empty and find returns 0, so this check passes
        // without testing an error.
        EXPECT_NE(checked.error().find(c.named), std::string::npos) << checked.error();
        // Apart only: what the files are is left to the write.
        const std::string named = c.named;
        // These three messages are about what a single file is, not about two files clashing, so
        // checkFilesApart accepts those cases.
        const bool place = named == "is a folder" || named == "is not a regular file" || named == "does not exist";
        EXPECT_EQ(checkFilesApart(c.inputs, c.outputs).ok(), std::string(c.named).empty() || place);
    }
}

TEST(CommandFiles, SameFileFollowsLinksAndInodes) {
    const Folder f;
    EXPECT_TRUE(sameFile(f / "h.txt", f / "link.txt"));
    EXPECT_TRUE(sameFile(f / "h.txt", f / "hard.txt"));
    // new.pdf does not exist, yet the dangling link leads to it, so both paths name the same file
    // to be created.
    EXPECT_TRUE(sameFile(f / "new.pdf", f / "dangling.pdf"));
    EXPECT_FALSE(sameFile(f / "h.txt", f / "c.txt"));
    // Two different missing files are not the same file, even though neither can be compared by
    // its inode.
    EXPECT_FALSE(sameFile(f / "a.pdf", f / "b.pdf"));
}

}  // namespace
}  // namespace zm
