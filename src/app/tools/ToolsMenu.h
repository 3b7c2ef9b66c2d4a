#pragma once
// The "Additional Tools" submenu of the Options menu: radio items "None",
// "Heater" and "Fan", one per tool and reached by it, a separator and
// "Properties"; and the hidden, disabled "Heater_" submenu.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <array>

#include "vocabulary/Tool.h"

namespace zm::app {

struct ToolsMenu {
    QMenu* menu = nullptr;
    std::array<QAction*, 3> toolItems{};  // indexed by the tool's code
    QAction* properties = nullptr;
    QMenu* hiddenHeaterMenu = nullptr;
    QAction* checkPolarity = nullptr;
    QAction* heaterOnPeriod = nullptr;

    QAction* item(Tool tool) const { return toolItems[static_cast<std::size_t>(toolCode(tool))]; }
};

ToolsMenu buildToolsMenu(QMenu* options);

}  // namespace zm::app
