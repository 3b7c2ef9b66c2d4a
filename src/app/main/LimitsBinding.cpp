/*
 * Ties the limits model and the tool selector to the main window's widgets and run session. The
 * constructor builds the tab, the images panel and the tools menu, lends the session the fan time
 * and the controller's tool choice, and gives the grid a fail-marking functor, which the
 * destructor takes back. At start-up showLoadedChecks and selectStoredTool restore the stored
 * state, and at each run's end handOver judges the results and shows one mask on both the lamps
 * and the grid.
 */
#include "app/main/LimitsBinding.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "app/limits/GridFailMarking.h"
#include "app/limits/LimitsTab.h"
#include "app/tools/ToolController.h"
#include "app/tools/ToolImagesPanel.h"
#include "app/tools/ToolsMenu.h"
#include "app/widgets/ChannelGrid.h"
#include "limits/EndOfRunHandOver.h"

namespace zm::app {

LimitsBinding::LimitsBinding(RunSession& session, QMenu* options, QVBoxLayout* controlsSide, ChannelGrid* grid,
                             NumberFormat nf, QObject* parent)
    : QObject(parent),
      session_(session),
      grid_(grid),
      tab_(new LimitsTab(model_)),
      images_(new ToolImagesPanel),
      menu_(std::make_unique<ToolsMenu>(buildToolsMenu(options))) {
    controlsSide->addWidget(images_);
    controlsSide->addStretch(1);
    ToolController::Hooks toolHooks;
    toolHooks.coolerMode = [this] { return session_.coolerMode(); };
    toolHooks.thermostatInUse = [this] { return session_.thermostatInUse(); };
    // The fan's time is the tool properties' own: the session asks for it
    // as each run starts.
    session_.setFanSecondsSource([this] { return selector_.timers().fanSec; });
    controller_ = new ToolController(selector_, *menu_, images_, std::move(toolHooks), this);
    connect(controller_, &ToolController::toolSelected, this, [this](Tool tool) { session_.selectTool(tool); });
    // The marking reads the selector's polarity check each time it is used, not once here.
    grid_->setFailMarking(limitsFailMarking(model_, *grid_, [this] { return selector_.polarityCheck(); }, nf));
}

LimitsBinding::~LimitsBinding() {
    // The marking captures this binding, and clearing it keeps the grid from calling into a
    // destroyed binding. The QPointer is null when the grid went first.
    if (grid_) grid_->setFailMarking({});
}

void LimitsBinding::mountPage(QTabWidget* tabs) {
    tabs->addTab(tab_, QString::fromLatin1(kLimitsTabTitle));
    // Because tabs is the context, the connection ends with the tab widget. The call below shows
    // the current state at once.
    connect(tab_, &LimitsTab::stateChanged, tabs, [this, tabs] { tab_->applyToTabs(tabs); });
    tab_->applyToTabs(tabs);
}

void LimitsBinding::showLoadedChecks(const std::array<bool, limits::kCheckCount>& flags,
                                     const limits::LimitSet& limits, CoolerMode coolerMode) {
    model_.setLimitValues(limits);
    for (limits::Check check : limits::kAllChecks) {
        const bool twoStageDT = check == limits::Check::DTmax && coolerMode == CoolerMode::TwoStage;
        // A stored true for DTmax in Two Stage still leaves the box unchecked.
        model_.setBoxChecked(check, flags[static_cast<std::size_t>(check)] && !twoStageDT);
        model_.runClickHandling(check);
        if (twoStageDT) model_.setBoxEnabled(check, false);
    }
    model_.setTabImage(model_.imageForFlags());
}

void LimitsBinding::selectStoredTool(Tool tool) {
    controller_->selectTool(tool);
    menu_->checkPolarity->setChecked(tool == Tool::Heater);
}

bool LimitsBinding::handOver(ChannelResults& results, const limits::JudgeContext& context, RunCommand runCommand,
                             IndicatorSender& indicators, const std::function<void()>& beforeJudging) {
    // This returns before beforeJudging, so a skipped judgement recalculates nothing.
    if (!limits::endOfRunJudges(runCommand, selector_.activeTool(), model_.limits())) return false;
    if (beforeJudging) beforeJudging();
    const limits::Judgement judgement = limits::judge(results, model_.limits(), context);
    indicators.sendIndicatorMask(judgement.mask);
    grid_->setPassFailMask(judgement.mask);
    grid_->update();
    return true;
}

}  // namespace zm::app
