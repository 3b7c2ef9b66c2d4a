/*
 * Connects the statistics commands to the main window. "Calculate Statistics" recalculates the
 * history window's statistics grid. A hidden "DB" menu-bar action runs the plug-in and shows its
 * error in a warning box. The object is parented to the main window and lives as long as that
 * window.
 */
#include "app/history/StatisticsMenu.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>

#include "app/history/HistoryWindow.h"
#include "app/history/StatisticsPlugin.h"
#include "app/main/MainWindowLayout.h"

namespace zm::app {

StatisticsMenu::StatisticsMenu(const MainFormMenus& menus, HistoryWindow& form, QMainWindow* window,
                               QString programFolder)
    : QObject(window), form_(form), window_(window), programFolder_(std::move(programFolder)) {
    // Nothing makes the command visible; it stays reachable for a caller
    // that triggers it.
    db_ = window->menuBar()->addAction(QStringLiteral("DB"));
    db_->setObjectName(QStringLiteral("DB1"));
    db_->setVisible(false);
    connect(menus.calculateStatistics, &QAction::triggered, this, &StatisticsMenu::calculateStatistics);
    connect(db_, &QAction::triggered, this, &StatisticsMenu::showStatisticsPlugin);
}

void StatisticsMenu::calculateStatistics() { form_.recalculateStatistics(); }

void StatisticsMenu::showStatisticsPlugin() {
    const Outcome call = runStatisticsPlugin(programFolder_);
    // Only a failure is shown; a successful call gives no message.
    if (!call) QMessageBox::warning(window_, QApplication::applicationName(), QString::fromStdString(call.error()));
}

}  // namespace zm::app
