#pragma once
// The cooler type strip, the heat-sink panel, the cooler menus and the
// Corrections tab, tied to the main window's correction state: every change
// of a correction input runs the full recalculation through `recalculate`.
#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "corrections/Coefficients.h"
#include "corrections/CorrectionState.h"
#include "tecbase/TecBase.h"

class QMenu;
class QBoxLayout;

namespace zm::app {

class CoolerMenus;
class CoolerStrip;
class CorrectionsTab;
class HeatSinkPanel;

class CoolerBinding : public QObject {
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

    CoolerBinding(CorrectionState& state, CorrectionInputs& inputs, std::string userFolder, NumberFormat nf,
                  QBoxLayout* stripPlace, QBoxLayout* heatSinkPlace, QMenu* options, Hooks hooks,
                  QObject* parent = nullptr);

    CoolerStrip* strip() const { return strip_; }
    HeatSinkPanel* heatSinkPanel() const { return heatSink_; }
    CoolerMenus* menus() const { return menus_; }
    CorrectionsTab* correctionsTab() const { return tab_; }

    CoolerMode coolerMode() const { return mode_; }
    const std::string& baseName() const { return baseName_; }
    std::string typeId() const;

    // Start-up: the base in use, the base menu from `ListTECBASE` names,
    // the mode shown without a click, and the loaded correction state.
    void setBase(const std::string& name, const std::string& file);
    void buildBaseMenu(const QStringList& names);
    void showLoadedMode(CoolerMode coolerMode);
    void showLoadedCorrections(const CorrectionState& loaded);
    // Fills the type list from the current base and reads "Default".
    void loadTypeList();

    // Captions of the current channel after a recalculation.
    void showCaptions(const CorrectionCaptions& captions);
    // The ambient temperature last reported (for "Ambient T").
    void setLastAmbient(double celsius);

    // The cooler mode menu click.
    void modeClicked(CoolerMode mode);

signals:
    // A mode click showed or hid the heat-sink panel: the window follows.
    void modeShown(CoolerMode mode);

private:
    // The current base file in the user folder; empty when there is none.
    std::string basePath() const;
    void typeSelected(const QString& text);
    void baseChosen(const QString& name);
    void applyModeView();
    void recalculate();

    CorrectionState& state_;
    CorrectionInputs& inputs_;
    std::string userFolder_;
    NumberFormat nf_;
    Hooks hooks_;
    CoolerStrip* strip_;
    HeatSinkPanel* heatSink_;
    CoolerMenus* menus_;
    CorrectionsTab* tab_;
    CoolerMode mode_ = CoolerMode::SingleStage;
    std::string baseName_;
    std::string baseFile_;
    RecordState record_;
};

}  // namespace zm::app
