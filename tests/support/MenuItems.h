#pragma once
// The GUI tests' hold on items of the program's own menus: an item is found
// here by the object name it has in its menu, so that a test says which
// item it presses ("Save As", "TEC Base Editor") rather than how the menu
// names it.
class QAction;
class QMenu;
class QMenuBar;

namespace zm::app {

// The item of that object name among the menu's (or the menu bar's) own
// items; a test that asks for one that is not there is wrong, not failing.
QAction* menuItem(const QMenu& menu, const char* name);
QAction* menuItem(const QMenuBar& bar, const char* name);

// The history menu's items that have no accessor of their own.
class HistoryMenuDriver {
public:
    explicit HistoryMenuDriver(const QMenu& menu) : menu_(menu) {}

    QAction* saveAsItem() const;   // "Save As", kept hidden
    QAction* printItem() const;    // "Print"
    QAction* commentItem() const;  // "Comment"

private:
    const QMenu& menu_;
};

}  // namespace zm::app
