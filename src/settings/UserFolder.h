#pragma once
// The user folder: where "Parameters.ini", the TEC bases, "comments.ini" and
// the "history" folder live. Fixed once at start-up:
//   1. the folder named by "install.log" beside the executable
//      (section `install`, key `UserFolder`);
//   2. otherwise the executable's own folder, when it already holds
//      "Parameters.ini" or "install.log" (a portable copy);
//   3. otherwise (an installed program, whoever runs it, root too) the
//      per-user data folder $XDG_DATA_HOME/zmeter, or ~/.local/share/zmeter,
//      created if missing; the executable's folder only when there is none.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// A file of the user folder named as the Windows program names it: the
// settings file, a TEC base file from `ListTECBASE` ("Bases\VEKLTD.TEC"),
// "comments.ini". "\" and "/" both separate folders, and each name matches
// the folder's entries without regard to case (the exact spelling first,
// else the first match in sorted order); names not found are kept as given,
// for a file still to be created. A ".." would lead outside the user
// folder: such a name is refused.
struct UserFile {
    std::string relative;  // "/" between the names, spelled as on the disk
    std::string path;      // the folder joined with `relative`
    std::string error;     // why the name is refused; empty when it is not
    bool ok() const { return error.empty(); }
};
UserFile resolveUserFile(const std::string& folder, std::string_view name);

}  // namespace zm::settings
