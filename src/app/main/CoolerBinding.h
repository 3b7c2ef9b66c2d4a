#pragma once
// The cooler type strip, the heat-sink panel, the cooler menus and the
// Corrections tab, with the correction state they edit: every change of a
// correction input runs the full recalculation through `recalculate`. The
// cooler mode is the run session's; the strip shows the session's ambient,
// and the reference temperature follows it through a set-point run.
#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "corrections/Coefficients.h"
#include "corrections/CorrectionState.h"
#include "corrections/ReferenceTemperature.h"
#include "session/RunSession.h"
#include "tecbase/TecBase.h"

class QMenu;
class QBoxLayout;

namespace zm::app {

class CoolerMenus;
class CoolerStrip;
class CorrectionsTab;
class HeatSinkPanel;

class CoolerBinding : public QObject, private RunSessionObserver {
    Q_OBJECT
public:
    struct Hooks {
        // Runs the full recalculation and repaints the grid.
        std::function<void()> recalculate;
        // A type was selected with "Auto Load Tecs Settings" checked: load
        // its measurement parameters (before the recalculation).
        std::function<void(const std::string& typeId)> autoLoad;
        // The file of a TEC base named in `ListTECBASE`.
        std::function<std::string(const std::string& baseName)> baseFile;
        // A record message (missing parameters, unreadable record).
        std::function<void(const QString& caption, const QString& text)> showMessage;
    };

    // The window's run session outlives every notification to this binding.
    CoolerBinding(RunSession& session, std::string userFolder, NumberFormat nf, QBoxLayout* stripPlace,
                  QBoxLayout* heatSinkPlace, QMenu* options, Hooks hooks, QObject* parent = nullptr);

    CoolerStrip* strip() const { return strip_; }
    HeatSinkPanel* heatSinkPanel() const { return heatSink_; }
    CoolerMenus* menus() const { return menus_; }
    CorrectionsTab* correctionsTab() const { return tab_; }

    CorrectionState& state() { return state_; }
    CorrectionInputs& inputs() { return inputs_; }
    CoolerMode coolerMode() const { return session_.coolerMode(); }
    const std::string& baseName() const { return baseName_; }
    std::string typeId() const;
    // The reference temperature the operator chose, which is what is saved
    // (the edit may show a followed ambient meanwhile).
    double operatorReferenceC() const { return reference_.operatorValue(); }

    // Start-up: the base in use, the base menu from `ListTECBASE` names,
    // the mode shown without a click, and the loaded correction state.
    void setBase(const std::string& name, const std::string& file);
    void buildBaseMenu(const QStringList& names);
    void showLoadedMode(CoolerMode coolerMode);
    void showLoadedCorrections(const CorrectionState& loaded);
    // Fills the type list from the current base and reads "Default".
    void loadTypeList();
    // The base was edited: the type list is read again for the mode in
    // force, and the type typed in the strip stays.
    void reloadTypeListKeepingText();

    // Captions of the current channel after a recalculation.
    void showCaptions(const CorrectionCaptions& captions);
    // The cooler mode menu click.
    void modeClicked(CoolerMode mode);

signals:
    // A mode click showed or hid the heat-sink panel: the window follows.
    void modeShown(CoolerMode mode);

private:
    // The ambient temperature last reported (for "Ambient T"), and the one
    // the figures are referred to during a set-point run.
    void ambientChanged(double celsius) override;
    void thermostatInUseChanged(bool) override { followThermostat(); }
    void setPointRunActiveChanged(bool) override { followThermostat(); }
    void runEnded(RunCommand state) override;
    void historyStepPassed() override;
    // Following while the thermostat is in use and a set-point run active,
    // or the history step of a measurement the run completed is still to
    // come.
    void followThermostat();
    // The reference temperature in force into the edit, not taken for the
    // operator's.
    void showReference();
    // The mode in the session, the correction inputs and the menus.
    void setMode(CoolerMode mode);
    // The current base file in the user folder; empty when there is none.
    std::string basePath() const;
    void typeSelected(const QString& text);
    void baseChosen(const QString& name);
    void applyModeView();
    void recalculate();

    RunSession& session_;
    CorrectionState state_;
    CorrectionInputs inputs_;
    std::string userFolder_;
    NumberFormat nf_;
    Hooks hooks_;
    CoolerStrip* strip_;
    HeatSinkPanel* heatSink_;
    CoolerMenus* menus_;
    CorrectionsTab* tab_;
    std::string baseName_;
    std::string baseFile_;
    RecordState record_;
    ReferenceTemperature reference_;
    bool showingReference_ = false;
    bool historyStepAwaited_ = false;
};

}  // namespace zm::app
