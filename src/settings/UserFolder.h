#pragma once
// The user folder: where "Parameters.ini", the TEC bases, "comments.ini" and
// the "history" folder live. Fixed once at start-up:
//   1. the folder named by "install.log" beside the executable
//      (section `install`, key `UserFolder`);
//   2. otherwise the executable's own folder, when it is writable;
//   3. otherwise (an installed program) the per-user data folder
//      $XDG_DATA_HOME/zmeter, or ~/.local/share/zmeter, created if missing.
#include <functional>
#include <optional>
#include <string>

namespace zm::settings {

struct ProcessEnvironment {
    std::string executablePath;
    // Environment lookup; nullopt for an unset variable.
    std::function<std::optional<std::string>(const std::string&)> variable;
};

// The running process: /proc/self/exe and the real environment.
ProcessEnvironment currentProcessEnvironment();

std::string resolveUserFolder(const ProcessEnvironment& env);

// folder + "/" + name, without doubling a trailing separator.
std::string joinPath(const std::string& folder, const std::string& name);

}  // namespace zm::settings
