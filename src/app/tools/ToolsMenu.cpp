#include "app/tools/ToolsMenu.h"

namespace zm::app {

namespace {

struct ToolItemText {
    const char* caption;
    const char* objectName;
};

// Indexed by the tool's code. The object names are the ones the program has
// always given these items; the tool itself is told by its enum.
constexpr std::array<ToolItemText, 3> kToolItems = {{
    {"None", "None_"},
    {"Heater", "Heater_"},
    {"Fan", "Fan_"},
}};

}  // namespace

ToolsMenu buildToolsMenu(QMenu* options) {
    ToolsMenu m;
    m.menu = options->addMenu("Additional Tools");
    auto* group = new QActionGroup(m.menu);
    for (Tool tool : {Tool::None, Tool::Heater, Tool::Fan}) {
        const auto i = static_cast<std::size_t>(toolCode(tool));
        QAction* item = m.menu->addAction(QString::fromLatin1(kToolItems[i].caption));
        item->setObjectName(QString::fromLatin1(kToolItems[i].objectName));
        item->setCheckable(true);
        group->addAction(item);
        m.toolItems[i] = item;
    }
    m.item(Tool::None)->setChecked(true);
    m.menu->addSeparator();
    m.properties = m.menu->addAction("Properties");

    // Kept for its "Check Polarity" mark only; nothing makes it available.
    m.hiddenHeaterMenu = options->addMenu("Heater_");
    m.checkPolarity = m.hiddenHeaterMenu->addAction("Check Polarity");
    m.checkPolarity->setCheckable(true);
    m.heaterOnPeriod = m.hiddenHeaterMenu->addAction("Heater on Period");
    m.hiddenHeaterMenu->menuAction()->setVisible(false);
    m.hiddenHeaterMenu->setEnabled(false);
    return m;
}

}  // namespace zm::app
