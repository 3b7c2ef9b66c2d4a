#pragma once
// The limits tab, the additional tools and the pass/fail marking, tied to
// the main window: the tool menu and images, the run commands 200/201, the
// end-of-run judgement with the instrument's lamps, and the grid marking.
#include <QObject>
#include <QPointer>
#include <functional>

#include "common/NumberFormat.h"
#include "vocabulary/ChannelResult.h"
#include "engine/WorkerData.h"
#include "limits/Judge.h"
#include "limits/LimitsTabModel.h"
#include "limits/ToolSelector.h"
#include "session/RunSession.h"

class QMenu;
class QTabWidget;
class QVBoxLayout;

namespace zm::app {

class ChannelGrid;
class LimitsTab;
class ToolController;
class ToolImagesPanel;
struct ToolsMenu;

class LimitsBinding : public QObject {
    Q_OBJECT
public:
    // The cooler mode comes from the run session, and a selected tool goes
    // into it (the worker reads it; the auxiliary output follows).
    LimitsBinding(RunSession& session, QMenu* options, QVBoxLayout* controlsSide, ChannelGrid* grid,
                  NumberFormat nf, QObject* parent = nullptr);
    ~LimitsBinding() override;

    limits::LimitsTabModel& model() { return model_; }
    limits::ToolSelector& selector() { return selector_; }
    LimitsTab* tab() const { return tab_; }
    ToolController& tools() const { return *controller_; }
    const ToolsMenu& toolsMenu() const { return *menu_; }
    ToolImagesPanel* images() const { return images_; }

    // Adds the tab "Checking the measurement results" to the page control.
    void mountPage(QTabWidget* tabs);

    // Start-up: the stored limits into the edits, then the stored check
    // flags through the boxes' click handling; in Two Stage the dTmax check
    // is switched off and its box disabled.
    void showLoadedChecks(const std::array<bool, limits::kCheckCount>& flags, const limits::LimitSet& limits,
                          CoolerMode coolerMode);
    // Start-up: the stored tool selected as if clicked; "Check Polarity"
    // marked for the heater.
    void selectStoredTool(Tool tool);

    // Current limits as a set of values (flags as in force).
    const limits::LimitSet& limits() const { return model_.limits(); }
    void setLimitValues(const limits::LimitSet& values) { model_.setLimitValues(values); }

    // The end-of-run hand-over, on the user-interface thread while the
    // worker waits: judge, light the lamps, repaint. False when nothing was
    // judged (redraw, fan, or no check enabled).
    // `beforeJudging` runs only when a judgement follows.
    bool handOver(ChannelResults& results, const limits::JudgeContext& context, RunCommand runCommand,
                  IndicatorSender& indicators, const std::function<void()>& beforeJudging = {});

private:
    limits::LimitsTabModel model_;
    limits::ToolSelector selector_{model_, [this] { return session_.activeTool(); }};
    RunSession& session_;
    // The window's widgets go before this binding when the window closes.
    QPointer<ChannelGrid> grid_;
    LimitsTab* tab_;
    ToolImagesPanel* images_;
    std::unique_ptr<ToolsMenu> menu_;
    ToolController* controller_;
};

}  // namespace zm::app
