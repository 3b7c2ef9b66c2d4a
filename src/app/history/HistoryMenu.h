#pragma once
// The main window's "&History" menu items that act on the history: "Show"
// (the history window), "New", "Load", "Save", the hidden "Save As" and
// "Add to History".
// Opening the menu enables "Save" only while something is unsaved and
// checks "Show" while the history window is visible.
#include <functional>

#include <QObject>

class QAction;

namespace zm::app {

struct MainFormMenus;
class MainHistory;
class THistoryForm;

class HistoryMenu : public QObject {
    Q_OBJECT
public:
    // `addResults` adds the main window's current results to the history.
    HistoryMenu(const MainFormMenus& menus, MainHistory& history, THistoryForm& form,
                std::function<void()> addResults, QObject* parent);

    QAction* show() const { return show_; }
    QAction* newHistory() const { return new_; }
    QAction* load() const { return load_; }
    QAction* save() const { return save_; }
    QAction* addToHistory() const { return add_; }

public slots:
    void ShowClick(bool checked);
    void NewClick();
    void LoadClick();
    void SaveClick();
    void AddToHistoryClick();
    void MenuOpening();

private:
    MainHistory& history_;
    THistoryForm& form_;
    QAction* show_;
    QAction* new_;
    QAction* load_;
    QAction* save_;
    QAction* add_;
    std::function<void()> addResults_;
};

}  // namespace zm::app
