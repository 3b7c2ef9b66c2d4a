#include "app/tools/ToolsMenu.h"

#include "limits/ToolSelector.h"

namespace zm::app {

ToolsMenu buildToolsMenu(QMenu* options) {
    ToolsMenu m;
    m.menu = options->addMenu("Additional Tools");
    auto* group = new QActionGroup(m.menu);
    const std::array<const char*, 3> captions = {"None", "Heater", "Fan"};
    for (Tool tool : {Tool::None, Tool::Heater, Tool::Fan}) {
        const auto i = static_cast<std::size_t>(tool);
        QAction* item = m.menu->addAction(captions[i]);
        const std::string_view name = limits::itemNameOf(tool);
        item->setObjectName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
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
