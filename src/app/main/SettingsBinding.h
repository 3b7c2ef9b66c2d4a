#pragma once
// "Parameters.ini" and the main window: the start-up load with the showing
// of the loaded state, the save of the measurement parameters at every
// measurement start, the per-type auto-load, and the exit save. Without a
// user folder the defaults are shown and nothing is written.
//
// A settings file that exists but cannot be read is reported in a message
// box at start-up; the program then runs on the defaults and never writes
// over that file, which still holds the user's settings. Stored values not
// taken (outside their ranges) are reported the same way.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

#include "common/NumberFormat.h"
#include "corrections/CorrectionState.h"
#include "settings/AppSettings.h"
#include "settings/IniFile.h"
#include "settings/MeasurementParameters.h"
#include "settings/ThermostatSettings.h"

namespace zm::app {

class CoolerBinding;
class LimitsBinding;
struct MainFormMenus;
struct MainFormWidgets;

class SettingsBinding {
public:
    struct Targets {
        const MainFormWidgets& widgets;
        const MainFormMenus& menus;
        CoolerBinding& cooler;
        LimitsBinding& limits;
    };

    SettingsBinding(std::string userFolder, NumberFormat nf, Targets targets);

    // A user folder, and a settings file that could be read at start-up.
    bool writable() const { return !userFolder_.empty() && readable_; }
    std::string settingsPath() const;

    // The start-up: the general settings and parameters shown as loaded,
    // the base menu, the cooler type list and the reference temperature.
    // The stored tool is returned for the window to select once it is
    // prepared.
    int loadAtStart();

    // Start of a measurement: the current, times and limits for the type
    // shown in the cooler type list.
    Outcome saveMeasurementParameters() const;
    // "Auto Load Tecs Settings": the type's stored parameters into the spin
    // edits and limits (values never stored stay as they are).
    void autoLoad(const std::string& typeId);
    // Closing: `General`, `Parameters` and the reference temperature, with
    // the thermostat's sections when a thermostat source is set (the tool
    // and the thermostat are saved together).
    Outcome saveAtExit() const;
    // The thermostat's keys as they stand, or nothing when the thermostat
    // keeps none.
    void setThermostatSource(std::function<std::optional<settings::ThermostatSettings>()> source) {
        thermostatSource_ = std::move(source);
    }
    // A save that failed, in a message box; `when` tells at which moment.
    // A file that could not be read at start-up was reported then and is
    // never written: it is not reported again.
    void reportWriteFailure(const Outcome& outcome, const QString& when) const;

    // The file of a base named in `ListTECBASE`, relative to the user folder
    // and spelled as on the disk.
    std::string baseFile(const std::string& baseName) const;

private:
    IniFile file() const { return IniFile(settingsPath()); }
    settings::MeasurementParameters currentParameters() const;
    void showGeneral(const settings::GeneralSettings& general);
    void showParameters(const settings::ParameterSettings& parameters);
    // A name from `ListTECBASE` as a file in the user folder. One that leads
    // outside is kept with its ".." so that the TEC base refuses it.
    std::string userFileName(const std::string& name) const;
    void reportProblems(const settings::SettingsProblems& problems, const QString& what) const;

    std::string userFolder_;
    bool readable_ = true;
    NumberFormat nf_;
    Targets t_;
    // Kept as loaded and written back unchanged at exit.
    settings::GeneralSettings loaded_;
    std::function<std::optional<settings::ThermostatSettings>()> thermostatSource_;
};

}  // namespace zm::app
