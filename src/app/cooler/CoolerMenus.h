#pragma once
// The Options menu items of the cooler strip: "Cooler type" with the three
// mode items `CMode0`..`CMode2`, the "TEC Base" submenu built from the base
// list, and "Auto Load Tecs Settings".
#include <QAction>
#include <QMenu>
#include <QObject>
#include <QStringList>
#include <array>

#include "vocabulary/CoolerMode.h"

namespace zm::app {

class CoolerMenus : public QObject {
    Q_OBJECT
public:
    explicit CoolerMenus(QMenu* options);

    QAction* modeItem(CoolerMode mode) const { return modes_[static_cast<std::size_t>(coolerModeCode(mode))]; }
    QMenu* baseMenu() const { return baseMenu_; }
    QAction* autoLoadTec() const { return autoLoad_; }

    // Marks the mode item without reporting a click.
    void showMode(CoolerMode mode);
    // One radio item per base name, in the given (file) order; the current
    // base is checked.
    void buildBaseMenu(const QStringList& baseNames, const QString& currentBase);
    QString currentBase() const { return currentBase_; }

signals:
    // A click on a mode item, also on the one already checked.
    void modeClicked(CoolerMode mode);
    // Another base than the current one was chosen.
    void baseChosen(const QString& name);

private:
    std::array<QAction*, kCoolerModeCount> modes_{};
    QMenu* baseMenu_;
    QAction* autoLoad_;
    QString currentBase_;
};

}  // namespace zm::app
