#include "app/history/HistoryMenu.h"

#include <QMenu>

#include "app/history/MainHistory.h"
#include "app/history/THistoryForm.h"
#include "app/main/MainFormLayout.h"

namespace zm::app {

namespace {

QAction* addItem(QMenu* menu, const char* text, const char* name) {
    QAction* action = menu->addAction(QString::fromLatin1(text));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

}  // namespace

HistoryMenu::HistoryMenu(const MainFormMenus& menus, MainHistory& history, THistoryForm& form,
                         std::function<void()> addResults, QObject* parent)
    : QObject(parent), history_(history), form_(form), show_(menus.showHistory), addResults_(std::move(addResults)) {
    show_->setCheckable(true);
    new_ = addItem(menus.history, "New", "New1");
    load_ = addItem(menus.history, "Load", "Load1");
    save_ = addItem(menus.history, "Save", "Save1");
    QAction* saveAs = addItem(menus.history, "Save As", "SaveAs1");
    saveAs->setVisible(false);
    add_ = addItem(menus.history, "Add to History", "AddtoHistory1");

    connect(show_, &QAction::triggered, this, &HistoryMenu::ShowClick);
    connect(new_, &QAction::triggered, this, &HistoryMenu::NewClick);
    connect(load_, &QAction::triggered, this, &HistoryMenu::LoadClick);
    connect(save_, &QAction::triggered, this, &HistoryMenu::SaveClick);
    connect(add_, &QAction::triggered, this, &HistoryMenu::AddToHistoryClick);
    connect(menus.history, &QMenu::aboutToShow, this, &HistoryMenu::MenuOpening);
}

void HistoryMenu::ShowClick(bool checked) { form_.setVisible(checked); }

// By hand the statistics follow at once; the automatic addition leaves them.
void HistoryMenu::AddToHistoryClick() {
    if (addResults_) addResults_();
    form_.recalculateStatistics();
}

void HistoryMenu::NewClick() {
    history_.session().newHistory();
    form_.refresh();
}

void HistoryMenu::LoadClick() {
    const bool loaded = history_.session().load();
    form_.refresh();
    if (loaded) form_.recalculateStatistics();
}

void HistoryMenu::SaveClick() { history_.session().save(); }

void HistoryMenu::MenuOpening() {
    save_->setEnabled(!history_.table().isSaved());
    show_->setChecked(form_.isVisible());
}

}  // namespace zm::app
