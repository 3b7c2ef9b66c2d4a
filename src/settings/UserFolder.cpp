#include "settings/UserFolder.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "common/TextEncoding.h"

#include "settings/IniFile.h"
#include "settings/KeyAccess.h"

namespace zm::settings {
namespace {

namespace fs = std::filesystem;

std::string withoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string executableFolder(const ProcessEnvironment& env) {
    const fs::path folder = fs::path(env.executablePath).parent_path();
    return folder.empty() ? std::string(".") : withoutTrailingSeparator(folder.string());
}

// The folder named by the pointer file; a relative name counts from the
// executable's folder.
std::optional<std::string> pointerFileFolder(const std::string& exeFolder) {
    const IniFile pointer(joinPath(exeFolder, std::string(kPointerFileName)));
    std::string named = read(pointer.load(), kUserFolder);
    if (named.empty()) return std::nullopt;
    if (fs::path(named).is_relative()) named = joinPath(exeFolder, named);
    // Without "." and ".." the folder is a plain prefix of every path in it.
    return withoutTrailingSeparator(fs::path(named).lexically_normal().string());
}

std::vector<std::string> nameParts(std::string_view name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t stop = std::min(name.find_first_of("\\/", start), name.size());
        std::string part(name.substr(start, stop - start));
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
        start = stop + 1;
    }
    return parts;
}

// The entry of `folder` that `name` means: the exact spelling when it
// exists, otherwise the first entry in sorted order equal to it without
// regard to case; nothing when there is none.
std::optional<std::string> entryFor(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(folder / name, ec))) return name;
    const std::string wanted = foldCase(name);
    std::optional<std::string> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (foldCase(entry) == wanted && (!found || entry < *found)) found = std::move(entry);
    }
    return found;
}

std::optional<std::string> xdgDataFolder(const ProcessEnvironment& env) {
    // XDG ignores a relative XDG_DATA_HOME.
    if (auto data = env.variable("XDG_DATA_HOME"); data && !data->empty() && fs::path(*data).is_absolute())
        return joinPath(*data, std::string(kXdgAppFolder));
    if (auto home = env.variable("HOME"); home && !home->empty())
        return joinPath(joinPath(*home, ".local/share"), std::string(kXdgAppFolder));
    return std::nullopt;
}

// The program folder holds the settings file or the pointer file (in any
// spelling of the name, as a copy from Windows may have it).
bool isPortableCopy(const std::string& exeFolder) {
    for (std::string_view name : {kSettingsFileName, kPointerFileName})
        if (entryFor(fs::path(exeFolder), std::string(name))) return true;
    return false;
}

}  // namespace

ProcessEnvironment currentProcessEnvironment() {
    ProcessEnvironment env;
    std::error_code ec;
    env.executablePath = fs::read_symlink("/proc/self/exe", ec).string();
    env.variable = [](const std::string& name) -> std::optional<std::string> {
        const char* v = std::getenv(name.c_str());
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    return env;
}

std::string resolveUserFolder(const ProcessEnvironment& env) {
    const std::string exeFolder = executableFolder(env);
    if (auto named = pointerFileFolder(exeFolder)) return *named;
    // Whether the folder is writable says nothing: root can write into
    // /usr/bin. Only a copy that already keeps its files beside itself, as
    // the lab PCs' copies do, is a portable one.
    if (isPortableCopy(exeFolder)) return exeFolder;
    if (auto data = xdgDataFolder(env)) {
        std::error_code ec;
        fs::create_directories(*data, ec);
        if (!ec) return withoutTrailingSeparator(*data);
    }
    // Nowhere writable: reads still find the program's own files.
    return exeFolder;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

UserFile resolveUserFile(const std::string& folder, std::string_view name) {
    UserFile out;
    const std::vector<std::string> parts = nameParts(name);
    if (parts.empty()) out.error = "\"" + std::string(name) + "\" names no file";
    fs::path at(folder.empty() ? std::string(".") : folder);
    bool exists = true;  // so far every name was found: look the next one up
    for (const std::string& part : parts) {
        if (part == "..") {
            out.error = "\"" + std::string(name) + "\" leads outside the user folder " + folder;
            exists = false;
        }
        std::string entry = part;
        if (exists) {
            const auto found = entryFor(at, part);
            exists = found.has_value();
            if (found) entry = *found;
        }
        at /= entry;
        out.relative += (out.relative.empty() ? "" : "/") + entry;
    }
    out.path = joinPath(folder, out.relative);
    return out;
}

}  // namespace zm::settings
