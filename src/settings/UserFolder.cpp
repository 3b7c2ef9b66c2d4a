#include "settings/UserFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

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
    return withoutTrailingSeparator(named);
}

std::optional<std::string> xdgDataFolder(const ProcessEnvironment& env) {
    // XDG ignores a relative XDG_DATA_HOME.
    if (auto data = env.variable("XDG_DATA_HOME"); data && !data->empty() && fs::path(*data).is_absolute())
        return joinPath(*data, std::string(kXdgAppFolder));
    if (auto home = env.variable("HOME"); home && !home->empty())
        return joinPath(joinPath(*home, ".local/share"), std::string(kXdgAppFolder));
    return std::nullopt;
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
    if (::access(exeFolder.c_str(), W_OK) == 0) return exeFolder;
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

}  // namespace zm::settings
