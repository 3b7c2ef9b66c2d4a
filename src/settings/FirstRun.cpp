/*
 * Fills a user folder the program has not used before. It writes the default settings when the
 * settings file is absent, then copies each regular file of the sample folder whose name the user
 * folder lacks. Failures do not stop the run; only the first error is kept, beside the list of
 * files created. sampleDataFolder picks the shipped samples relative to the executable, or a
 * fallback folder.
 */
#include "settings/FirstRun.h"

#include <filesystem>
#include <system_error>

#include "settings/AppSettings.h"
#include "settings/IniFile.h"
#include "settings/SettingsKeys.h"

namespace zm::settings {
namespace fs = std::filesystem;

namespace {

bool isFolder(const std::string& path) {
    std::error_code ec;
    // An empty path or a failed status query counts as no folder; the error code is swallowed.
    return !path.empty() && fs::is_directory(path, ec);
}

// The user folder's file of that name, in whatever spelling it has there.
bool present(const std::string& folder, const std::string& name) {
    const UserFile file = resolveUserFile(folder, name);
    std::error_code ec;
    // A name that cannot be resolved counts as present, so nothing gets written under it.
    return !file.ok() || fs::exists(file.path, ec);
}

void note(FirstRunOutcome& outcome, const std::string& error) {
    // Later errors are dropped, so the outcome reports the first failure only.
    if (outcome.error.empty()) outcome.error = error;
}

}  // namespace

std::string sampleDataFolder(const ProcessEnvironment& env, const std::string& fallback) {
    if (!env.executablePath.empty()) {
        // Two parent_path steps go from the executable to the install prefix: "/opt/p/bin/prog"
        // gives "/opt/p/share/…".
        const fs::path installed = fs::path(env.executablePath).parent_path().parent_path() / "share" / "zmeter";
        if (isFolder(installed.string())) return installed.string();
    }
    return isFolder(fallback) ? fallback : std::string();
}

FirstRunOutcome prepareUserFolder(const std::string& userFolder, const std::string& sampleFolder,
                                  const NumberFormat& nf) {
    FirstRunOutcome outcome;
    // Without the folder nothing is attempted and nothing is created.
    if (!isFolder(userFolder)) {
        outcome.error = "the user folder \"" + userFolder + "\" does not exist";
        return outcome;
    }
    if (!present(userFolder, std::string(kSettingsFileName))) {
        const IniFile file(joinPath(userFolder, std::string(kSettingsFileName)));
        // A default-constructed StartupSettings holds the fallback values; no thermostat is
        // passed, so only General, Parameters and the reference temperature are written.
        const StartupSettings defaults;
        const Outcome written =
            saveExitSettings(file, defaults.general, defaults.parameters, defaults.referenceTemperature, nf);
        if (written.ok())
            outcome.created.emplace_back(kSettingsFileName);
        else
            note(outcome, written.error());
    }
    // Samples are optional: an empty or missing sample folder ends the run after the settings
    // step.
    if (!isFolder(sampleFolder)) return outcome;
    std::error_code ec;
    // If listing fails, ec is set and the loop body never runs; the error is reported after the
    // loop.
    for (const fs::directory_entry& entry : fs::directory_iterator(sampleFolder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const std::string name = entry.path().filename().string();
        if (present(userFolder, name)) continue;
        std::error_code copyError;
        // skip_existing: a file made meanwhile by someone else stays as it is.
        if (fs::copy_file(entry.path(), fs::path(userFolder) / name, fs::copy_options::skip_existing, copyError))
            outcome.created.push_back(name);
        else if (copyError)
            note(outcome, "\"" + name + "\" cannot be copied into the user folder: " + copyError.message());
    }
    if (ec) note(outcome, "the sample files in \"" + sampleFolder + "\" cannot be listed: " + ec.message());
    return outcome;
}

}  // namespace zm::settings
