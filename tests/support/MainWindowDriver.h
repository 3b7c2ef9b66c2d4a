#pragma once
// The GUI tests' hold on the main window: its widgets and menu items found
// by object name, its feature bindings by type, the run state through the window's run
// session, and the "Are you sure?" question of Cancel Measure answered as
// the operator would, in the message box the window shows.
#include <QTimer>
#include <functional>

#include "app/main/MainWindow.h"
#include "app/main/MainWindowLayout.h"
#include "app/main/StatusPanes.h"
#include "support/MenuItems.h"

class QShortcut;
class QTabWidget;

namespace zm::app {

class CoolerBinding;
class DeviceSession;
class LimitsBinding;

class MainWindowDriver {
public:
    explicit MainWindowDriver(MainWindow& window);

    MainWindow& window() const { return window_; }
    const MainFormWidgets& widgets() const { return widgets_; }
    const StatusPanes& panes() const { return panes_; }
    const MainFormMenus& menus() const { return window_.menus(); }
    QTabWidget* pageControl() const;

    CoolerBinding& cooler() const;
    LimitsBinding& limits() const;
    DeviceSession& device() const;
    RunSession& session() const { return window_.runSession(); }
    RunPresenter& presenter() const { return session().presenter(); }
    CorrectionState& correctionState() const;
    CorrectionInputs& correctionInputs() const;

    // Items of the window's menus that have no accessor of their own.
    HistoryMenuDriver historyMenu() const { return HistoryMenuDriver(*menus().history); }
    QAction* tecBaseEditorItem() const;     // File: "TEC Base Editor"
    QAction* statisticsPluginItem() const;  // the menu bar's hidden "DB"
    QShortcut* printPreviewShortcut() const;

    // From now on every "Are you sure?" box is answered with what `answer`
    // returns (Yes for true).
    void answerCancelQuestion(std::function<bool()> answer);

private:
    template <typename T>
    T* find(const char* name = nullptr) const;

    MainWindow& window_;
    MainFormWidgets widgets_;
    StatusPanes panes_;
    std::function<bool()> cancelAnswer_;
    QTimer questionWatch_;
};

}  // namespace zm::app
