/*
 * Replaces files by writing a uniquely named temporary file beside the target, flushing it and
 * renaming it over the target. Readers see either the old content or the new. replaceAtomically
 * does the shared work: it resolves symbolic links to the real target, refuses folders,
 * non-regular and read-only files, removes temporaries left by writers no longer running, and
 * copies owner and mode. A filler callback writes the content: a whole text, a caller's writer, or
 * the old bytes plus a tail checked against a FileStamp. readWholeFile reads a regular file up to
 * a size limit.
 */
#include "common/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

namespace zm {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTemporaryMark = ".tmp";
// 1 MiB. It sizes each copy step and each growth step of readWholeFile's buffer.
constexpr std::size_t kCopyChunk = 1 << 20;

// Must run right after the failing call, before anything else can change errno.
std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Closes the descriptor and removes the temporary file unless released.
class TemporaryFile {
public:
    TemporaryFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!released_) ::unlink(path_.c_str());
    }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    // Sets the descriptor to -1 so the destructor does not close it a second time. A failed close
    // reports false.
    bool close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0;
    }
    // After a successful rename the path names the target's new content, so it must not be
    // unlinked.
    void release() { released_ = true; }

private:
    int fd_;
    std::string path_;
    bool released_ = false;
};

// Closes a plain descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// Caps the hops in writeTarget, so a loop of links ends.
constexpr int kMostLinksFollowed = 40;  // as the kernel's own limit

std::string folderOf(const std::string& path) {
    const auto parent = fs::path(path).parent_path();
    // A bare name such as "a.txt" has no parent, and "." stands for the working folder.
    return parent.empty() ? std::string(".") : parent.string();
}

// Makes the rename itself durable.
void syncFolder(const std::string& folder) {
    // The rename has already happened, so a failure here is not reported.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Temporary files of a target are named "." + its name + ".tmp<pid>-<n>".
std::string temporaryPrefix(const std::string& target) {
    // For example, target "/d/log.csv" gives ".log.csv.tmp". openUniqueTemporary then appends
    // "<pid>-<n>".
    return "." + fs::path(target).filename().string() + std::string(kTemporaryMark);
}

// The writer's process id in a temporary file's name, 0 when the name is
// not one of ours.
long writerOf(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix)) return 0;
    name.remove_prefix(prefix.size());
    const std::size_t dash = name.find('-');
    // Traced: ".log.csv.tmp1234-7" gives 1234. ".log.csv.tmp1234-" and ".log.csv.tmp-7" give 0
    // because the dash is at an end.
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == name.size()) return 0;
    long pid = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + dash, pid);
    if (ec != std::errc{} || end != name.data() + dash || pid <= 0) return 0;
    for (const char c : name.substr(dash + 1))
        if (c < '0' || c > '9') return 0;
    return pid;
}

// A write interrupted by a crash or a kill leaves its temporary file
// behind. Those whose writer no longer runs go; a live writer's stay.
void removeStaleTemporaries(const std::string& target) {
    const std::string prefix = temporaryPrefix(target);
    std::error_code ec;
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(folderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
        const long pid = writerOf(it->path().filename().string(), prefix);
        if (pid == 0) continue;
        // Signal 0 only checks the process. Only ESRCH means no such process. A success or EPERM
        // means a writer may still be running, so its file stays.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code typeEc;
        // Paths are collected first and removed after the scan, so the folder does not change
        // while it is iterated. Only regular files are taken.
        if (it->is_regular_file(typeEc)) stale.push_back(it->path());
    }
    for (const fs::path& path : stale) fs::remove(path, ec);
}

int openUniqueTemporary(const std::string& target, std::string& tempPath) {
    // Shared by every call and thread of the process. Together with the pid it keeps names apart.
    static std::atomic<unsigned> counter{0};
    const fs::path folder = fs::path(target).parent_path();
    const std::string prefix = temporaryPrefix(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = (folder / (prefix + std::to_string(::getpid()) + "-" + std::to_string(counter++))).string();
        // O_EXCL never reuses an existing file. The mode 0666 is still reduced by the umask.
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Any error other than EEXIST returns at once with errno set. Name clashes retry up to 100
        // times.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

FileStamp stampOf(const struct stat& st) {
    // Device, inode, size and modification time to the nanosecond. Any difference in these counts
    // as a changed file.
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
            static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

bool mayWrite(const std::string& path, const struct stat& st) {
    // The superuser passes access checks, so the mode bits decide: a file with no write bit counts
    // as read-only even for root.
    if (::geteuid() == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    // AT_EACCESS checks with the effective user and group ids.
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// Why no file could be created beside `target` (errno `error`), in the
// operator's words.
std::string creationProblem(const std::string& target, int error) {
    const std::string folder = folderOf(target);
    switch (error) {
        case ENOENT: return "the folder " + folder + " does not exist";
        case ENOTDIR: return folder + " is not a folder";
        case EACCES:
        case EPERM: return "this user may not create files in the folder " + folder;
        case EROFS: return "the folder " + folder + " is on a read-only file system";
        case ENOSPC:
        case EDQUOT: return "no space is left in the folder " + folder;
        default: return "no file can be created in the folder " + folder + ": " + std::strerror(error);
    }
}

// Fills the temporary file; false with the reason in `error`.
using Filler =
    std::function<bool(int fd, const std::string& target, const std::string& temporaryPath, std::string& error)>;

// Order: resolve and check the target, clean old temporaries, create the temporary file, copy
// owner and mode, fill it, flush, close, rename, sync the folder. Any failure before the rename
// leaves the target untouched and the temporary file removed.
Outcome replaceAtomically(const std::string& path, const Filler& fill) {
    if (path.empty()) return {false, "no file name given"};
    const std::string target = writeTarget(path);
    std::error_code linkEc;
    // writeTarget stops after 40 hops or at an unreadable link. If the result is still a link, it
    // is refused.
    if (fs::is_symlink(target, linkEc)) return {false, path + ": too many symbolic links"};
    struct stat existing {};
    // A missing target is not an error: the rename then creates it.
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists) {
        if (S_ISDIR(existing.st_mode)) return {false, target + " is a folder"};
        if (!S_ISREG(existing.st_mode)) return {false, target + " is not a regular file"};
        // A rename needs only the folder's permission; the file's own is
        // what the user set, so honour it.
        if (!mayWrite(target, existing)) return {false, target + " is read-only"};
    }
    removeStaleTemporaries(target);

    std::string tempPath;
    const int fd = openUniqueTemporary(target, tempPath);
    // errno still holds the cause from the failed open.
    if (fd < 0) return {false, creationProblem(target, errno)};
    TemporaryFile temp(fd, tempPath);
    if (exists) {
        // Only the superuser may give a file away; elsewhere the group may
        // still follow. The owner goes first: a change of owner may clear
        // set-id bits that the mode then puts back.
        if (::fchown(temp.fd(), existing.st_uid, existing.st_gid) != 0 &&
            ::fchown(temp.fd(), static_cast<uid_t>(-1), existing.st_gid) != 0) {
        }
        ::fchmod(temp.fd(), existing.st_mode & 07777);
    }

    std::string error;
    // On failure the TemporaryFile destructor closes and unlinks the temporary file.
    if (!fill(temp.fd(), target, temp.path(), error)) return {false, error};
    // The content reaches the disk before the name points at it.
    if (::fsync(temp.fd()) != 0) return {false, systemError("cannot flush " + tempPath)};
    if (!temp.close()) return {false, systemError("cannot close " + tempPath)};
    // The temporary file lies in the target's folder, so both are on one file system, as rename
    // needs.
    if (::rename(temp.path().c_str(), target.c_str()) != 0) return {false, systemError("cannot replace " + target)};
    temp.release();
    syncFolder(folderOf(target));
    return {true, {}};
}

// Copies `length` bytes from `in` to `out`, in the kernel where it can.
bool copyBytes(int in, int out, std::int64_t length) {
    // Once the kernel copy reports that it cannot serve these files, read and write take over for
    // the rest. Both modes advance the same file offsets, so the fallback continues where the
    // kernel copy stopped.
    bool kernelCopy = true;
    std::vector<char> buffer;
    while (length > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(length, kCopyChunk));
        if (kernelCopy) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, want, 0);
            if (n > 0) {
                length -= n;
                continue;
            }
            if (n == 0) {  // the file became shorter
                errno = EIO;
                return false;
            }
            if (errno == EINTR) continue;
            // Cross-device, invalid or unsupported kernel copies switch to the fallback. Any other
            // error fails the copy.
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
            kernelCopy = false;
        }
        buffer.resize(kCopyChunk);
        const ssize_t n = ::read(in, buffer.data(), want);
        if (n < 0 && errno == EINTR) continue;
        // A source that ends early gets EIO, so the caller's systemError has a cause to print.
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        if (!writeAll(out, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return false;
        length -= n;
    }
    return true;
}

}  // namespace

// Fails by default. The status becomes Missing only when open reports ENOENT, and then no error
// text is set.
FileText readWholeFile(const std::string& path, std::int64_t limit) {
    FileText out;
    out.status = FileText::Status::Failed;
    // Not blocking: a FIFO must not hang the read; it is refused below.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) {
        if (errno == ENOENT) out.status = FileText::Status::Missing;
        else out.error = systemError("cannot open " + path);
        return out;
    }
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) {
        out.error = systemError("cannot read " + path);
        return out;
    }
    if (S_ISDIR(st.st_mode)) {
        out.error = path + " is a folder";
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        out.error = path + " is not a regular file";
        return out;
    }
    const auto tooLarge = [&] {
        // The limit is shown in whole units, rounded down. For example, 5 MiB reads "5 MB" and 64
        // KiB reads "64 KB".
        const bool megabytes = limit >= (1 << 20);
        out.error = path + " is larger than " + std::to_string(megabytes ? limit >> 20 : limit >> 10) +
                    (megabytes ? " MB" : " KB");
    };
    // Checked before any buffer is allocated for the content.
    if (st.st_size > limit) {
        tooLarge();
        return out;
    }
    std::string text;
    text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t have = 0;
    for (;;) {
        // The file may have grown since fstat: read on up to the limit.
        if (have == text.size()) {
            if (static_cast<std::int64_t>(text.size()) > limit) {
                tooLarge();
                return out;
            }
            // Grows in 1 MiB steps, never beyond limit + 1, so one extra byte reveals a file over
            // the limit. For example, with limit 10: a 10-byte file reads 10 and then 0 and
            // passes, while 11 bytes fill the buffer and fail.
            text.resize(std::min<std::size_t>(static_cast<std::size_t>(limit) + 1, text.size() + kCopyChunk));
        }
        const ssize_t n = ::read(file.get(), text.data() + have, text.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.error = systemError("cannot read " + path);
            return out;
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    if (static_cast<std::int64_t>(have) > limit) {
        tooLarge();
        return out;
    }
    text.resize(have);
    out.status = FileText::Status::Ok;
    out.text = std::move(text);
    return out;
}

bool stampOfOpenFile(int fd, FileStamp& stamp) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    stamp = stampOf(st);
    return true;
}

// False also when the target does not exist.
bool mayWriteFile(const std::string& path) {
    const std::string target = writeTarget(path);
    struct stat st {};
    return ::stat(target.c_str(), &st) == 0 && mayWrite(target, st);
}

std::string writeTarget(const std::string& path) {
    fs::path current = path;
    for (int hop = 0; hop < kMostLinksFollowed; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(current, ec)) break;
        const fs::path target = fs::read_symlink(current, ec);
        if (ec) break;
        // A relative link is resolved against the link's own folder. "/d/a" pointing to "b" gives
        // "/d/b".
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return current.string();
}

Outcome writeFileAtomicallyWith(const std::string& path, const FileFiller& fill) {
    return replaceAtomically(path, [&fill](int fd, const std::string&, const std::string& temporaryPath,
                                           std::string& error) {
        // Passes the temporary file's path as well, for fillers that need a name.
        Outcome filled = fill(fd, temporaryPath);
        if (!filled) error = std::move(filled.error());
        return filled.ok();
    });
}

Outcome writeFileAtomically(const std::string& path, std::string_view content) {
    return replaceAtomically(path, [content](int fd, const std::string&, const std::string&, std::string& error) {
        if (writeAll(fd, content)) return true;
        error = systemError("cannot write a temporary file");
        return false;
    });
}

// The new file is the old content plus `tail`. The target must already exist, or the source cannot
// be opened. `expected`, when given, must match the target's stamp at the start.
Outcome appendFileAtomically(const std::string& path, std::string_view tail, const FileStamp* expected) {
    return replaceAtomically(path, [tail, expected](int fd, const std::string& target, const std::string&,
                                                    std::string& error) {
        const Descriptor source(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
        FileStamp before;
        if (source.get() < 0 || !stampOfOpenFile(source.get(), before)) {
            error = systemError("cannot read " + target);
            return false;
        }
        if (expected && before != *expected) {
            error = target + " was changed by someone else meanwhile";
            return false;
        }
        // Copies exactly the stamped size, no more.
        if (!copyBytes(source.get(), fd, before.size)) {
            error = systemError("cannot copy " + target);
            return false;
        }
        FileStamp after;
        // A second stamp after the copy catches a writer that changed the file while it was being
        // copied.
        if (!stampOfOpenFile(source.get(), after) || after != before) {
            error = target + " was changed by someone else meanwhile";
            return false;
        }
        if (writeAll(fd, tail)) return true;
        error = systemError("cannot write a temporary file");
        return false;
    });
}

// Loops over partial writes and retries interrupted ones. Any other error returns false with errno
// set.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace zm
