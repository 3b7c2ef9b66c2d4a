#pragma once
// Whole-file reads and crash-safe whole-file writes for the program's own
// data files (settings, TEC bases, history, comments).
//
// A write goes to a temporary file in the target's folder, is flushed to the
// disk, and then renamed over the target, so a reader (or the next start
// after a crash or power loss) sees either the old file or the new one,
// never a truncated mix.
#include <string>
#include <string_view>

namespace zm {

struct FileText {
    enum class Status { Ok, Missing, Failed };
    Status status = Status::Missing;
    std::string text;   // the file's bytes when Ok
    std::string error;  // why it failed when Failed
};

// Reads the whole file. A file that does not exist is Missing, not Failed.
FileText readWholeFile(const std::string& path);

struct WriteOutcome {
    bool ok = false;
    std::string error;  // system message when !ok
    explicit operator bool() const { return ok; }
};

// Writes all of `data` to the open descriptor, retrying short writes and
// interruptions; false on an error (errno tells which).
bool writeAll(int fd, std::string_view data);

// Replaces the file at `path` (which may not exist yet) by `content`.
// The folder must exist. An existing file keeps its permission bits; a path
// that is a symbolic link has the link's target replaced.
WriteOutcome writeFileAtomically(const std::string& path, std::string_view content);

}  // namespace zm
