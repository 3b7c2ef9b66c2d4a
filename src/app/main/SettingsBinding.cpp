/*
 * Moves settings between the settings file of the user folder and the window's widgets, menus,
 * cooler and limit controls. loadAtStart reads everything once, keeps whether the file could be
 * read and the general settings as loaded, and fills the widgets; autoLoad puts in the stored
 * parameters of a cooler type; saveMeasurementParameters and saveAtExit read the widgets back and
 * write them. A file that could not be read at start is not written over, and without a user
 * folder nothing is read or written. Problems are shown in message boxes.
 */
#include "app/main/SettingsBinding.h"

#include <QMessageBox>
#include <QSpinBox>

#include "app/cooler/CoolerMenus.h"
#include "app/cooler/CoolerStrip.h"
#include "app/cooler/CorrectionsTab.h"
#include "app/main/CoolerBinding.h"
#include "app/main/LimitsBinding.h"
#include "app/main/MainWindowLayout.h"
#include "recording/BenchFacts.h"
#include "settings/BaseList.h"
#include "settings/IniFile.h"
#include "settings/UserFolder.h"

namespace zm::app {

namespace {

using limits::Check;

// Stored integer codes are cast straight to the enums; the three flags keep the order saveAtExit
// writes them in: inter-pellet, Joule heating, leading wires.
CorrectionState correctionStateOf(const settings::GeneralSettings& g) {
    CorrectionState state;
    state.choice = static_cast<CorrectionChoice>(g.corrMode);
    state.operand = static_cast<ManualOperand>(g.manualMode);
    state.flags = TermFlags{g.coeffFlags[0], g.coeffFlags[1], g.coeffFlags[2]};
    return state;
}

// Only min and max of the four checks change; every other field of current, such as enabled, is
// kept.
limits::LimitSet limitSetOf(const settings::ResultLimits& r, const limits::LimitSet& current) {
    limits::LimitSet set = current;
    auto put = [&set](Check c, double min, double max) {
        set[c].min = min;
        set[c].max = max;
    };
    put(Check::Resistance, r.rMin, r.rMax);
    put(Check::DTmax, r.dTMin, r.dTMax);
    put(Check::Z, r.zMin, r.zMax);
    put(Check::Tconst, r.timeMin, r.timeMax);
    return set;
}

// The inverse of limitSetOf, in the field order of ResultLimits: resistance, dT, Z, Tconst, each
// min then max.
settings::ResultLimits resultLimitsOf(const limits::LimitSet& set) {
    return {set[Check::Resistance].min, set[Check::Resistance].max, set[Check::DTmax].min, set[Check::DTmax].max,
            set[Check::Z].min,          set[Check::Z].max,          set[Check::Tconst].min, set[Check::Tconst].max};
}

QStringList toQStringList(const std::vector<std::string>& items) {
    QStringList list;
    for (const auto& item : items) list << QString::fromStdString(item);
    return list;
}

}  // namespace

SettingsBinding::SettingsBinding(std::string userFolder, NumberFormat nf, Targets targets)
    : userFolder_(std::move(userFolder)), nf_(nf), t_(targets) {}

std::string SettingsBinding::settingsPath() const {
    // Without a user folder there is no settings file and the path is empty.
    if (userFolder_.empty()) return {};
    return settings::resolveUserFile(userFolder_, settings::kSettingsFileName).path;
}

std::string SettingsBinding::userFileName(const std::string& name) const {
    // Without a user folder the name is returned as given; otherwise its path relative to the
    // folder.
    if (userFolder_.empty()) return name;
    return settings::resolveUserFile(userFolder_, name).relative;
}

std::string SettingsBinding::baseFile(const std::string& baseName) const {
    // When writable() is false the default base file is used and the settings are not read.
    if (!writable()) return userFileName(std::string(settings::kDefaultBaseFile));
    const IniRead stored = file().read();
    // A read error is reported, and the base name is still taken from the stored document.
    if (stored.failed()) reportProblems({stored.error, {}}, QString());
    return userFileName(settings::baseFileName(stored.doc, baseName));
}

void SettingsBinding::reportProblems(const settings::SettingsProblems& problems, const QString& what) const {
    // An error and warnings can both be shown, the error first; what names the kind of values the
    // warnings refer to.
    if (!problems.error.empty()) {
        QMessageBox::critical(nullptr, QStringLiteral("Settings"),
                              QStringLiteral("The settings cannot be read:\n%1\n\nThe program goes on with its "
                                             "default settings and does not write over this file.")
                                  .arg(QString::fromStdString(problems.error)));
    }
    if (!problems.warnings.empty()) {
        QStringList lines;
        for (const std::string& warning : problems.warnings) lines << QString::fromStdString(warning);
        QMessageBox::warning(nullptr, QStringLiteral("Settings"),
                             QStringLiteral("Some stored %1 are not used:\n%2\n(%3)")
                                 .arg(what, lines.join(QLatin1Char('\n')), QString::fromStdString(settingsPath())));
    }
}

int SettingsBinding::loadAtStart() {
    // Without a user folder the default StartupSettings carry no error, so readable_ stays true
    // and later saves return success without writing.
    const settings::StartupSettings s =
        userFolder_.empty() ? settings::StartupSettings{} : settings::loadStartupSettings(file());
    // readable_ gates every later write and the write-failure message.
    readable_ = s.problems.error.empty();
    reportProblems(s.problems, QStringLiteral("settings"));
    // Kept so saveAtExit writes back every general field it does not set from the widgets.
    loaded_ = s.general;
    t_.cooler.setBase(s.general.defBase, userFileName(s.baseFile));
    showGeneral(s.general);
    showParameters(s.parameters);
    t_.cooler.buildBaseMenu(toQStringList(s.baseNames));
    t_.cooler.loadTypeList();
    t_.cooler.strip()->setRefT(s.referenceTemperature);
    // Returns the stored tool code; choosing that tool is left to the caller.
    return s.parameters.activeTool;
}

void SettingsBinding::showGeneral(const settings::GeneralSettings& g) {
    t_.menus.autoAddHistory->setChecked(g.autoAddHistory);
    t_.menus.autoSaveHistory->setChecked(g.autoSaveHistory);
    t_.menus.printStatistics->setChecked(g.printStatistics);
    t_.menus.clearSerialsAfterRun->setChecked(g.clearSerialsAfterRun);
    t_.widgets.batchEdit->setText(QString::fromStdString(g.batch));
    // Until someone else is named, the one logged in measures.
    t_.widgets.operatorEdit->setText(QString::fromStdString(g.operatorName.empty() ? loginName() : g.operatorName));
    t_.cooler.menus()->autoLoadTec()->setChecked(g.autoLoadTec);
    t_.cooler.showLoadedCorrections(correctionStateOf(g));
    t_.cooler.showLoadedMode(coolerModeFromCode(g.coolerType));
}

void SettingsBinding::showParameters(const settings::ParameterSettings& p) {
    // QSpinBox clamps each value into its range, so an out-of-range stored value shows as the
    // nearest bound.
    t_.widgets.curEdit->setValue(p.currentMa);
    t_.widgets.measuringTimeEdit->setValue(p.measuringTimeS);
    t_.widgets.timeStepEdit->setValue(p.timeStepMs);
    t_.limits.selector().loadTimers({p.timerHeaterSec, p.timerFanSec, p.timerSetpointSec});
    // Stored limits are merged into the current set, so fields other than min and max stay as they
    // are.
    t_.limits.showLoadedChecks({p.checkR, p.checkDT, p.checkZ, p.checkTc}, limitSetOf(p.limits, t_.limits.limits()),
                               t_.cooler.coolerMode());
}

settings::MeasurementParameters SettingsBinding::currentParameters() const {
    settings::MeasurementParameters values;
    values.currentMa = t_.widgets.curEdit->value();
    values.measuringTimeS = t_.widgets.measuringTimeEdit->value();
    values.timeStepMs = t_.widgets.timeStepEdit->value();
    values.limits = resultLimitsOf(t_.limits.limits());
    return values;
}

Outcome SettingsBinding::saveMeasurementParameters() const {
    // No user folder: success with nothing written; unreadable file: failure with its reason, also
    // with nothing written.
    if (userFolder_.empty()) return {true, {}};
    if (!readable_) return {false, "the settings file could not be read at start: not written over"};
    // The parameters are saved under the current cooler type id.
    return settings::saveMeasurementParameters(file(), t_.cooler.typeId(), currentParameters(), nf_);
}

void SettingsBinding::autoLoad(const std::string& typeId) {
    // When writable() is false the edits keep their values.
    if (!writable()) return;
    const Result<settings::LoadedParameters> stored =
        settings::loadMeasurementParameters(file(), typeId, currentParameters());
    settings::SettingsProblems problems;
    if (stored) problems.warnings = stored->warnings;
    else problems.error = stored.error();
    reportProblems(problems, QStringLiteral("parameters of \"%1\"").arg(QString::fromStdString(typeId)));
    // On a failed load the current values are written back, so the edits stay unchanged; the
    // problem was reported just above.
    const settings::MeasurementParameters loaded = stored ? stored->values : currentParameters();
    t_.widgets.curEdit->setValue(loaded.currentMa);
    t_.widgets.measuringTimeEdit->setValue(loaded.measuringTimeS);
    t_.widgets.timeStepEdit->setValue(loaded.timeStepMs);
    t_.limits.setLimitValues(limitSetOf(loaded.limits, t_.limits.limits()));
}

void SettingsBinding::reportWriteFailure(const Outcome& outcome, const QString& when) const {
    // Silent on success, and also when the file was unreadable at start, because that error was
    // already shown at load.
    if (outcome.ok() || !readable_) return;
    QMessageBox::warning(nullptr, QStringLiteral("Settings"),
                         QStringLiteral("The settings could not be saved %1:\n%2\n(%3)")
                             .arg(when, QString::fromStdString(outcome.error()), QString::fromStdString(settingsPath())));
}

Outcome SettingsBinding::saveAtExit() const {
    if (userFolder_.empty()) return {true, {}};
    if (!readable_) return {false, "the settings file could not be read at start: not written over"};
    // Starts from the general settings as loaded, so fields not set below keep their stored
    // values.
    settings::GeneralSettings g = loaded_;
    g.defBase = t_.cooler.baseName();
    g.coolerType = coolerModeCode(t_.cooler.coolerMode());
    const CorrectionState& corrections = t_.cooler.state();
    g.corrMode = static_cast<int>(corrections.choice);
    g.manualMode = static_cast<int>(corrections.operand);
    g.coeffFlags = {corrections.flags.interPellets, corrections.flags.jouleHeating,
                    corrections.flags.leadingWires};
    g.autoAddHistory = t_.menus.autoAddHistory->isChecked();
    g.autoSaveHistory = t_.menus.autoSaveHistory->isChecked();
    g.printStatistics = t_.menus.printStatistics->isChecked();
    g.clearSerialsAfterRun = t_.menus.clearSerialsAfterRun->isChecked();
    // Batch and operator are stored without surrounding spaces.
    g.batch = t_.widgets.batchEdit->text().trimmed().toStdString();
    g.operatorName = t_.widgets.operatorEdit->text().trimmed().toStdString();
    g.autoLoadTec = t_.cooler.menus()->autoLoadTec()->isChecked();

    settings::ParameterSettings p;
    p.currentMa = t_.widgets.curEdit->value();
    p.measuringTimeS = t_.widgets.measuringTimeEdit->value();
    p.timeStepMs = t_.widgets.timeStepEdit->value();
    const limits::LimitSet& set = t_.limits.limits();
    p.checkR = set[Check::Resistance].enabled;
    p.checkZ = set[Check::Z].enabled;
    p.checkDT = set[Check::DTmax].enabled;
    p.checkTc = set[Check::Tconst].enabled;
    p.limits = resultLimitsOf(set);
    const limits::ToolSelector& tools = t_.limits.selector();
    p.checkPolarity = tools.polarityCheck();
    p.checkPolarityTime = tools.polarityCheckPeriod();
    p.timerHeaterSec = tools.timers().heaterSec;
    p.timerFanSec = tools.timers().fanSec;
    p.timerSetpointSec = tools.timers().setpointSec;
    p.activeTool = toolCode(tools.activeTool());
    // With no thermostat source, or one that gives nothing, a null pointer is passed and no
    // thermostat settings go to the save.
    const std::optional<settings::ThermostatSettings> thermostat =
        thermostatSource_ ? thermostatSource_() : std::nullopt;
    return settings::saveExitSettings(file(), g, p, t_.cooler.operatorReferenceC(), nf_,
                                      thermostat ? &*thermostat : nullptr);
}

}  // namespace zm::app
