/*
 * Builds a UserSetup from a user folder in a fixed order. The settings file comes first, then the
 * TEC base it names, then the record of the requested or default cooler type, and finally, when
 * auto-load is on, that type's stored parameters. Hard problems end in a failure message. Softer
 * ones, such as settings warnings and incomplete records, are gathered into the one notice text,
 * one per line.
 */
#include "cli/UserSetup.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "corrections/UnusableTerms.h"
#include "settings/AppSettings.h"
#include "settings/MeasurementParameters.h"
#include "settings/UserFolder.h"
#include "tecbase/TecBase.h"

namespace zm::cli {
namespace {

CorrectionState correctionState(const settings::GeneralSettings& general) {
    CorrectionState state;
    // The stored codes are cast straight to the enums. The three coefficient flags come from
    // indexes 0 to 2 of coeffFlags.
    state.choice = static_cast<CorrectionChoice>(general.corrMode);
    state.operand = static_cast<ManualOperand>(general.manualMode);
    state.flags = {general.coeffFlags[0], general.coeffFlags[1], general.coeffFlags[2]};
    return state;  // the manual coefficient is not stored: 1.0 as at start
}

RunParameters startupParameters(const settings::ParameterSettings& p) {
    // Fills RunParameters in the order current, time, step.
    return {p.currentMa, p.measuringTimeS, p.timeStepMs};
}

// "Auto Load Tecs Settings": the type's own current, time and step.
Result<settings::LoadedParameters> autoLoadedParameters(const IniFile& file, const std::string& typeId,
                                                        const RunParameters& current) {
    // The current parameters go in as the values handed to loadMeasurementParameters with the type
    // id.
    settings::MeasurementParameters values;
    values.currentMa = current.current;
    values.measuringTimeS = current.time;
    values.timeStepMs = current.step;
    return settings::loadMeasurementParameters(file, typeId, values);
}

// Joins lines with a newline and never starts with one. For example, "" plus "a" gives "a", then
// "a\nb".
void addNotice(std::string& notice, const std::string& line) {
    if (!notice.empty()) notice += "\n";
    notice += line;
}

}  // namespace

Result<UserSetup> loadUserSetup(const std::string& folder, const std::optional<std::string>& typeId) {
    std::error_code ec;
    // The error_code overload makes an unreadable path yield false instead of throwing.
    if (!std::filesystem::is_directory(folder, ec)) {
        return Result<UserSetup>::failure("the user folder \"" + folder + "\" does not exist");
    }
    const IniFile settingsFile(settings::resolveUserFile(folder, settings::kSettingsFileName).path);
    const settings::StartupSettings startup = settings::loadStartupSettings(settingsFile);
    if (!startup.problems.error.empty()) {
        return Result<UserSetup>::failure("the settings cannot be read: " + startup.problems.error);
    }
    // The cooler mode chooses the section of the TEC base that readRecord searches.
    const CoolerMode coolerMode = coolerModeFromCode(startup.general.coolerType);

    UserSetup setup;
    setup.filesRead.push_back({"--user-folder", settingsFile.path()});
    for (const std::string& warning : startup.problems.warnings) addNotice(setup.notice, settingsFile.path() + ": " + warning);
    setup.corrections = correctionState(startup.general);
    setup.inputs.mode = coolerMode;
    setup.inputs.referenceC = startup.referenceTemperature;
    setup.parameters = startupParameters(startup.parameters);
    // With no type asked for, the default id is looked up.
    setup.typeId = typeId.value_or(std::string(kDefaultCoolerId));

    const settings::UserFile baseFile = settings::resolveUserFile(folder, startup.baseFile);
    if (!baseFile.ok()) {
        return Result<UserSetup>::failure("the TEC base of \"" + startup.general.defBase + "\": " + baseFile.error);
    }
    setup.filesRead.push_back({"--user-folder", baseFile.path});
    const TecBase base(baseFile.path);
    if (const IniRead stored = base.read(); stored.failed()) {
        return Result<UserSetup>::failure("the TEC base cannot be read: " + stored.error);
    }
    RecordState record;
    const RecordReadOutcome read = readRecord(base, coolerMode, setup.typeId, record);
    using Status = RecordReadOutcome::Status;
    // A type asked for by name must exist and be valid. For the default type the same outcomes
    // only clear the type or add a notice.
    if (typeId && (read.status == Status::NotFound || read.status == Status::Invalid)) {
        if (read.status == Status::Invalid) return Result<UserSetup>::failure(read.message);
        return Result<UserSetup>::failure("cooler type \"" + *typeId + "\" is not in section " +
                                          std::string(sectionForMode(coolerMode)) + " of " + base.path());
    }
    // Start-up without a "Default" record leaves the type box empty.
    if (read.status == Status::NotFound) setup.typeId.clear();
    if (read.status == Status::Invalid || read.status == Status::MissingParameters) addNotice(setup.notice, read.message);

    setup.inputs.record = record.record;
    setup.inputs.geometryValid = record.geometryValid;
    // Only the Default correction uses the record's terms.
    if (setup.corrections.choice == CorrectionChoice::Default)
        if (const std::string terms = unusableTermsNotice(setup.inputs); !terms.empty()) addNotice(setup.notice, terms);
    // Runs only when a record was found, since the type id is cleared otherwise.
    if (startup.general.autoLoadTec && !setup.typeId.empty()) {
        const Result<settings::LoadedParameters> loaded =
            autoLoadedParameters(settingsFile, setup.typeId, setup.parameters);
        if (!loaded) return Result<UserSetup>::failure("the settings cannot be read: " + loaded.error());
        const settings::MeasurementParameters& values = loaded->values;
        // The loaded values replace all three start-up parameters.
        setup.parameters = {values.currentMa, values.measuringTimeS, values.timeStepMs};
        for (const std::string& warning : loaded->warnings)
            addNotice(setup.notice, settingsFile.path() + ": " + warning);
    }
    return setup;
}

}  // namespace zm::cli
