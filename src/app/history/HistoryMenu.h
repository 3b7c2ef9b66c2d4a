#pragma once
// The main window's "&History" menu items that act on the history: "Show"
// (the history window), "New", "Load", "Save", the hidden "Save As" and
// "Add to History", and the check item "Comment" that shows and hides the
// comment window.
// Opening the menu enables "Save" only while something is unsaved and
// checks "Show" while the history window is visible.
#include <functional>

#include <QObject>
#include <QPointer>
#include <QWidget>

class QAction;

namespace zm::app {

struct MainFormMenus;
class MainHistory;
class HistoryWindow;

class HistoryMenu : public QObject {
    Q_OBJECT
public:
    // `addResults` adds the main window's current results to the history.
    HistoryMenu(const MainFormMenus& menus, MainHistory& history, HistoryWindow& form,
                std::function<void()> addResults, QObject* parent);

    QAction* showAction() const { return show_; }
    QAction* newAction() const { return new_; }
    QAction* loadAction() const { return load_; }
    QAction* saveAction() const { return save_; }
    QAction* addAction() const { return add_; }
    QAction* commentAction() const { return comment_; }
    // Where printing's items go: before "Comment" and "Add to History", as
    // the menu is laid out.
    QAction* printPlace() const { return comment_; }

    // The window "Comment" shows and hides.
    void attachCommentWindow(QWidget* window) { commentWindow_ = window; }

public slots:
    void showHistoryWindow(bool checked);
    void newHistory();
    void loadHistory();
    void saveHistory();
    void addToHistory();
    void showCommentWindow(bool checked);
    void updateItems();

private:
    MainHistory& history_;
    HistoryWindow& form_;
    QAction* show_;
    QAction* new_;
    QAction* load_;
    QAction* save_;
    QAction* add_;
    QAction* comment_;
    QPointer<QWidget> commentWindow_;
    std::function<void()> addResults_;
};

}  // namespace zm::app
