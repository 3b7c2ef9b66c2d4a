/*
 * Adds the history items to the main window's History menu and connects each one to a slot. These
 * slots act through MainHistory's session and then refresh the HistoryWindow. "Save As" is created
 * but kept hidden. Each time the menu opens, updateItems re-reads the saved state and the window's
 * visibility, so the "Show" check mark tracks a window closed by other means. The comment window
 * is attached later and held in a QPointer, so once it is destroyed the "Comment" item does
 * nothing.
 */
#include "app/history/HistoryMenu.h"

#include <QMenu>

#include "app/history/MainHistory.h"
#include "app/history/HistoryWindow.h"
#include "app/main/MainWindowLayout.h"

namespace zm::app {

namespace {

// Items are appended in call order, so the menu follows the constructor's order after any items
// already in the menu.
QAction* addItem(QMenu* menu, const char* text, const char* name) {
    QAction* action = menu->addAction(QString::fromLatin1(text));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

}  // namespace

HistoryMenu::HistoryMenu(const MainFormMenus& menus, MainHistory& history, HistoryWindow& form,
                         std::function<void()> addResults, QObject* parent)
    : QObject(parent), history_(history), form_(form), show_(menus.showHistory), addResults_(std::move(addResults)) {
    // Made checkable so triggered passes the new checked state straight to setVisible.
    show_->setCheckable(true);
    new_ = addItem(menus.history, "New", "newHistory");
    load_ = addItem(menus.history, "Load", "loadHistory");
    save_ = addItem(menus.history, "Save", "saveHistory");
    QAction* saveAs = addItem(menus.history, "Save As", "saveHistoryAs");
    saveAs->setVisible(false);
    comment_ = addItem(menus.history, "Comment", "showComment");
    comment_->setCheckable(true);
    add_ = addItem(menus.history, "Add to History", "addToHistory");

    connect(show_, &QAction::triggered, this, &HistoryMenu::showHistoryWindow);
    connect(new_, &QAction::triggered, this, &HistoryMenu::newHistory);
    connect(load_, &QAction::triggered, this, &HistoryMenu::loadHistory);
    connect(save_, &QAction::triggered, this, &HistoryMenu::saveHistory);
    connect(add_, &QAction::triggered, this, &HistoryMenu::addToHistory);
    connect(comment_, &QAction::triggered, this, &HistoryMenu::showCommentWindow);
    connect(menus.history, &QMenu::aboutToShow, this, &HistoryMenu::updateItems);
}

void HistoryMenu::showHistoryWindow(bool checked) { form_.setVisible(checked); }

// By hand the statistics follow at once; the automatic addition leaves them.
void HistoryMenu::addToHistory() {
    // addResults_ may be empty, but the statistics are recalculated either way.
    if (addResults_) addResults_();
    form_.recalculateStatistics();
}

// The check mark stays as clicked when the window is closed by its close
// box: the next click unchecks it and hides the hidden window.
void HistoryMenu::showCommentWindow(bool checked) {
    // Does nothing until a window is attached, or after that window is destroyed.
    if (commentWindow_) commentWindow_->setVisible(checked);
}

void HistoryMenu::newHistory() {
    // The grid is refreshed right away; the statistics are left as they were.
    history_.session().newHistory();
    form_.refresh();
}

void HistoryMenu::loadHistory() {
    const bool loaded = history_.session().load();
    // The grid is refreshed even when loading fails, but the statistics are recalculated only
    // after a successful load.
    form_.refresh();
    if (loaded) form_.recalculateStatistics();
}

void HistoryMenu::saveHistory() { history_.session().save(); }

void HistoryMenu::updateItems() {
    // Save stays disabled while the table reports itself saved.
    save_->setEnabled(!history_.table().isSaved());
    show_->setChecked(form_.isVisible());
}

}  // namespace zm::app
