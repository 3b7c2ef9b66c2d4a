#include "common/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zm {
namespace {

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


// The file a write really has to replace: the target of a symbolic link.
std::string resolveLinks(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec)) return path;
    const auto target = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : target.string();
}

std::string folderOf(const std::string& path) {
    const auto parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// Makes the rename itself durable.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

int openUniqueTemporary(const std::string& target, std::string& tempPath) {
    static std::atomic<unsigned> counter{0};
    const auto p = std::filesystem::path(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = (p.parent_path() / ("." + p.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
                                       std::to_string(counter++)))
                       .string();
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

FileText readWholeFile(const std::string& path) {
    FileText out;
    std::error_code dirEc;
    if (std::filesystem::is_directory(path, dirEc)) {
        out.status = FileText::Status::Failed;
        out.error = path + " is a folder";
        return out;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::error_code ec;
        const bool exists = std::filesystem::exists(path, ec);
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

WriteOutcome writeFileAtomically(const std::string& path, std::string_view content) {
    const std::string target = resolveLinks(path);
    std::string tempPath;
    const int fd = openUniqueTemporary(target, tempPath);
    if (fd < 0) return {false, systemError("cannot create a temporary file beside " + target)};
    TemporaryFile temp(fd, tempPath);

    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) ::fchmod(temp.fd(), existing.st_mode & 07777);

    if (!writeAll(temp.fd(), content)) return {false, systemError("cannot write " + tempPath)};
    if (::fsync(temp.fd()) != 0) return {false, systemError("cannot flush " + tempPath)};
    if (!temp.close()) return {false, systemError("cannot close " + tempPath)};
    if (::rename(temp.path().c_str(), target.c_str()) != 0) return {false, systemError("cannot replace " + target)};
    temp.release();
    syncFolder(folderOf(target));
    return {true, {}};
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
