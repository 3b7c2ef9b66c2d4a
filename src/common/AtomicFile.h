#pragma once
// Whole-file reads and crash-safe whole-file writes for the program's own
// data files (settings, TEC bases, history, comments).
//
// A write goes to a temporary file in the target's folder, is flushed to the
// disk, and then renamed over the target, so a reader (or the next start
// after a crash or power loss) sees either the old file or the new one,
// never a truncated mix. Temporary files that an interrupted write left
// behind are removed by the next write of the same target.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/Result.h"

namespace zm {

struct [[nodiscard]] FileText {
    enum class Status { Ok, Missing, Failed };
    Status status = Status::Missing;
    std::string text;   // the file's bytes when Ok
    std::string error;  // why it failed when Failed
};

// Files read whole are the program's own small files: a larger one is no
// such file (and reading /dev/zero must not eat the memory).
inline constexpr std::int64_t kWholeFileLimit = 64 << 20;

// Reads the whole file. A file that does not exist is Missing, not Failed;
// anything but a regular file (a folder, a device, a FIFO) and a file
// larger than `limit` bytes are Failed.
FileText readWholeFile(const std::string& path, std::int64_t limit = kWholeFileLimit);

// Writes all of `data` to the open descriptor, retrying short writes and
// interruptions; false on an error (errno tells which).
[[nodiscard]] bool writeAll(int fd, std::string_view data);

// What stat tells about a file's content: enough to notice that the file was
// changed or replaced between reading it and writing it back.
struct FileStamp {
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of an open file; false when fstat fails.
[[nodiscard]] bool stampOfOpenFile(int fd, FileStamp& stamp);

// Whether this user may change the existing file at `path` by its
// permissions. A file without any write permission bit counts as read-only
// for the superuser too, as editors treat it.
bool mayWriteFile(const std::string& path);

// The file a write to `path` replaces: a symbolic link is followed to its
// final target (a relative target taken from the link's folder), also when
// that target does not exist yet. Other paths are returned as they are.
std::string writeTarget(const std::string& path);

// Replaces the file at `path` (which may not exist yet) by `content`.
// The folder must exist. Only a regular file is ever replaced: a folder, a
// device or a FIFO is refused. An existing file keeps its permission bits
// (and its owner where the system allows); a file the user may not write is
// refused and left as it is; a path that is a symbolic link has the link's
// final target replaced, the temporary file lying beside that target.
Outcome writeFileAtomically(const std::string& path, std::string_view content);

// Fills the temporary file that is to replace a target: through the open
// descriptor, or by its path (for a library that opens the file itself, and
// may write it more than once). The outcome's error says what went wrong.
using FileFiller = std::function<Outcome(int fd, const std::string& temporaryPath)>;

// writeFileAtomically for content produced by `fill`, under the same rules.
// Whatever keeps the file from being written where it belongs (a missing
// folder, a folder the user may not write, a target that is a folder or a
// device) is found before `fill` runs and told in the operator's words; a
// library that opens its output by name is given a temporary file that
// exists already.
Outcome writeFileAtomicallyWith(const std::string& path, const FileFiller& fill);

// Appends `tail` to the existing file at `path` the same crash-safe way: a
// copy of the file's bytes followed by `tail` replaces it, so the old bytes
// stay exactly as they were. The copy streams; memory does not grow with
// the file. With `expected`, a file that no longer matches that stamp (it
// was changed since the caller looked at it) is refused.
Outcome appendFileAtomically(const std::string& path, std::string_view tail,
                             const FileStamp* expected = nullptr);

}  // namespace zm
