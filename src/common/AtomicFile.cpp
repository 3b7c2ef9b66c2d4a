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
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace zm {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTemporaryMark = ".tmp";
constexpr std::size_t kCopyChunk = 1 << 20;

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
    bool close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0;
    }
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

// The file a write really has to replace: the target of a symbolic link.
std::string resolveLinks(const std::string& path) {
    std::error_code ec;
    if (!fs::is_symlink(path, ec)) return path;
    const auto target = fs::weakly_canonical(path, ec);
    return ec ? path : target.string();
}

std::string folderOf(const std::string& path) {
    const auto parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// Makes the rename itself durable.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Temporary files of a target are named "." + its name + ".tmp<pid>-<n>".
std::string temporaryPrefix(const std::string& target) {
    return "." + fs::path(target).filename().string() + std::string(kTemporaryMark);
}

// The writer's process id in a temporary file's name, 0 when the name is
// not one of ours.
long writerOf(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix)) return 0;
    name.remove_prefix(prefix.size());
    const std::size_t dash = name.find('-');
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
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code typeEc;
        if (it->is_regular_file(typeEc)) stale.push_back(it->path());
    }
    for (const fs::path& path : stale) fs::remove(path, ec);
}

int openUniqueTemporary(const std::string& target, std::string& tempPath) {
    static std::atomic<unsigned> counter{0};
    const fs::path folder = fs::path(target).parent_path();
    const std::string prefix = temporaryPrefix(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = (folder / (prefix + std::to_string(::getpid()) + "-" + std::to_string(counter++))).string();
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

FileStamp stampOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
            static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

bool mayWrite(const std::string& path, const struct stat& st) {
    if (::geteuid() == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// Fills the temporary file; false with the reason in `error`.
using Filler = std::function<bool(int fd, const std::string& target, std::string& error)>;

WriteOutcome replaceAtomically(const std::string& path, const Filler& fill) {
    const std::string target = resolveLinks(path);
    struct stat existing {};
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
    if (fd < 0) return {false, systemError("cannot create a temporary file beside " + target)};
    TemporaryFile temp(fd, tempPath);
    if (exists) {
        ::fchmod(temp.fd(), existing.st_mode & 07777);
        // Only the superuser may give a file away; elsewhere the group may still follow.
        if (::fchown(temp.fd(), existing.st_uid, existing.st_gid) != 0 &&
            ::fchown(temp.fd(), static_cast<uid_t>(-1), existing.st_gid) != 0) {
        }
    }

    std::string error;
    if (!fill(temp.fd(), target, error)) return {false, error};
    if (::fsync(temp.fd()) != 0) return {false, systemError("cannot flush " + tempPath)};
    if (!temp.close()) return {false, systemError("cannot close " + tempPath)};
    if (::rename(temp.path().c_str(), target.c_str()) != 0) return {false, systemError("cannot replace " + target)};
    temp.release();
    syncFolder(folderOf(target));
    return {true, {}};
}

// Copies `length` bytes from `in` to `out`, in the kernel where it can.
bool copyBytes(int in, int out, std::int64_t length) {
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
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
            kernelCopy = false;
        }
        buffer.resize(kCopyChunk);
        const ssize_t n = ::read(in, buffer.data(), want);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        if (!writeAll(out, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return false;
        length -= n;
    }
    return true;
}

}  // namespace

FileText readWholeFile(const std::string& path) {
    FileText out;
    std::error_code dirEc;
    if (fs::is_directory(path, dirEc)) {
        out.status = FileText::Status::Failed;
        out.error = path + " is a folder";
        return out;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::error_code ec;
        const bool exists = fs::exists(path, ec);
        out.status = exists || ec ? FileText::Status::Failed : FileText::Status::Missing;
        if (out.status == FileText::Status::Failed) out.error = "cannot open " + path;
        return out;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        out.status = FileText::Status::Failed;
        out.error = "cannot read " + path;
        return out;
    }
    out.status = FileText::Status::Ok;
    out.text = std::move(buffer).str();
    return out;
}

bool stampOfOpenFile(int fd, FileStamp& stamp) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    stamp = stampOf(st);
    return true;
}

bool mayWriteFile(const std::string& path) {
    const std::string target = resolveLinks(path);
    struct stat st {};
    return ::stat(target.c_str(), &st) == 0 && mayWrite(target, st);
}

WriteOutcome writeFileAtomically(const std::string& path, std::string_view content) {
    return replaceAtomically(path, [content](int fd, const std::string&, std::string& error) {
        if (writeAll(fd, content)) return true;
        error = systemError("cannot write a temporary file");
        return false;
    });
}

WriteOutcome appendFileAtomically(const std::string& path, std::string_view tail, const FileStamp* expected) {
    return replaceAtomically(path, [tail, expected](int fd, const std::string& target, std::string& error) {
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
        if (!copyBytes(source.get(), fd, before.size)) {
            error = systemError("cannot copy " + target);
            return false;
        }
        FileStamp after;
        if (!stampOfOpenFile(source.get(), after) || after != before) {
            error = target + " was changed by someone else meanwhile";
            return false;
        }
        if (writeAll(fd, tail)) return true;
        error = systemError("cannot write a temporary file");
        return false;
    });
}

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
