/*
 * Finds menu items by object name. Both overloads and the history menu's accessors go through one
 * scan of a widget's own actions, which throws when the name is missing.
 */
#include "support/MenuItems.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <stdexcept>
#include <string>

namespace zm::app {

namespace {

// Only the direct actions are scanned, so items inside submenus are not found. The first item with
// the name wins.
QAction* itemNamed(const QWidget& menu, const char* name) {
    for (QAction* item : menu.actions())
        if (item->objectName() == QLatin1String(name)) return item;
    throw std::logic_error(std::string("the menu has no item ") + name);
}

}  // namespace

// QMenu and QMenuBar are both widgets, so both overloads share the one scan.
QAction* menuItem(const QMenu& menu, const char* name) { return itemNamed(menu, name); }
QAction* menuItem(const QMenuBar& bar, const char* name) { return itemNamed(bar, name); }

// Each accessor searches the menu again, so items added after the driver was made are still found.
QAction* HistoryMenuDriver::saveAsItem() const { return menuItem(menu_, "saveHistoryAs"); }
QAction* HistoryMenuDriver::printItem() const { return menuItem(menu_, "printHistory"); }
QAction* HistoryMenuDriver::commentItem() const { return menuItem(menu_, "showComment"); }

}  // namespace zm::app
