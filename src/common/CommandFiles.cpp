/*
 * Checks a command's input and output files against each other by identity. An existing file is
 * known by its device and inode, so hard links and links to it match. A missing file is known by
 * its absolute, normalized write target. checkFilesApart rejects empty names, an output that is an
 * input, and repeated outputs. checkCommandFiles adds per-output checks.
 */
#include "common/CommandFiles.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include "common/AtomicFile.h"

namespace zm {
namespace {

namespace fs = std::filesystem;

// A file by what it is: its device and inode when it exists, else where a
// write would create it.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string place;

    // An existing file never equals a missing one; only two missing files compare by place.
    bool operator==(const FileIdentity& o) const {
        if (exists != o.exists) return false;
        return exists ? device == o.device && inode == o.inode : place == o.place;
    }
};

FileIdentity identityOf(const std::string& path) {
    FileIdentity id;
    struct stat st {};
    // stat follows symbolic links, so a link and its target share device and inode.
    if (::stat(path.c_str(), &st) == 0) {
        id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
        return id;
    }
    std::error_code ec;
    const fs::path target = writeTarget(path);
    const fs::path absolute = fs::absolute(target, ec);
    // weakly_canonical resolves the existing leading part of the path (links, "..") and keeps the
    // rest as written.
    id.place = (ec ? target : fs::weakly_canonical(absolute, ec)).lexically_normal().string();
    if (ec) id.place = absolute.lexically_normal().string();
    return id;
}

std::string named(const NamedFile& f) { return f.option + " \"" + f.path + "\""; }

// What keeps `output` from being written, if anything.
std::optional<std::string> unusableOutput(const NamedFile& output) {
    const std::string target = writeTarget(output.path);
    struct stat st {};
    // The link's final target is tested, so a link to a folder is refused as a folder.
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return named(output) + " is a folder";
        if (!S_ISREG(st.st_mode)) return named(output) + " is not a regular file";
        return std::nullopt;
    }
    fs::path folder = fs::path(target).parent_path();
    // A bare file name has an empty parent: it lies in the current folder.
    if (folder.empty()) folder = ".";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return named(output) + ": the folder " + folder.string() + " does not exist";
    return std::nullopt;
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) { return identityOf(a) == identityOf(b); }

Outcome checkCommandFiles(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs) {
    // Identity clashes are checked first, so their message wins over an unusable output.
    if (Outcome apart = checkFilesApart(inputs, outputs); !apart) return apart;
    for (const NamedFile& output : outputs)
        if (const auto why = unusableOutput(output)) return Outcome::failure(*why);
    return Outcome::success();
}

Outcome checkFilesApart(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs) {
    // Empty names are refused before any identity is taken.
    for (const std::vector<NamedFile>* files : {&inputs, &outputs})
        for (const NamedFile& f : *files)
            if (f.path.empty()) return Outcome::failure(f.option + " names no file");
    std::vector<FileIdentity> inputIds, outputIds;
    for (const NamedFile& f : inputs) inputIds.push_back(identityOf(f.path));
    // Each output is compared with every input, then with the earlier outputs. So "--pdf a --csv
    // a" reports --csv "a" and --pdf "a" as the same file.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const FileIdentity id = identityOf(outputs[i].path);
        for (std::size_t k = 0; k < inputs.size(); ++k)
            if (id == inputIds[k])
                return Outcome::failure(named(outputs[i]) + " is the same file as " + named(inputs[k]) +
                                        ": an output never replaces an input");
        for (std::size_t k = 0; k < outputIds.size(); ++k)
            if (id == outputIds[k])
                return Outcome::failure(named(outputs[i]) + " and " + named(outputs[k]) + " are the same file");
        outputIds.push_back(id);
    }
    return Outcome::success();
}

}  // namespace zm
