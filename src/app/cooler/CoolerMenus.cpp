/*
 * Adds the cooler items to the given Options menu and keeps pointers to them; the object is a
 * child of that menu and lives as long as the menu does. The mode items are made once, one per
 * code, and each click reports its mode through modeClicked. The TEC Base submenu is emptied and
 * refilled by buildBaseMenu, and currentBase_ filters out clicks on the base that is already
 * current.
 */
#include "app/cooler/CoolerMenus.h"

#include <QActionGroup>

#include "limits/CoolerModeView.h"

namespace zm::app {

CoolerMenus::CoolerMenus(QMenu* options) : QObject(options) {
    QMenu* cooler = options->addMenu("Cooler type");
    auto* group = new QActionGroup(cooler);
    // modes_ is indexed by mode code, as modeItem is, so coolerModeFromCode and coolerModeCode
    // must map each code and mode back and forth.
    for (int code = 0; code < kCoolerModeCount; ++code) {
        const CoolerMode mode = coolerModeFromCode(code);
        const std::string_view caption = limits::modeItemCaption(mode);
        QAction* item = cooler->addAction(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
        item->setObjectName(QString("CMode%1").arg(code));
        item->setCheckable(true);
        group->addAction(item);
        modes_[static_cast<std::size_t>(code)] = item;
        connect(item, &QAction::triggered, this, [this, mode] { emit modeClicked(mode); });
    }
    baseMenu_ = options->addMenu("TEC Base");
    baseMenu_->setObjectName("TECBase1");
    autoLoad_ = options->addAction("Auto Load Tecs Settings");
    autoLoad_->setObjectName("AutoLoadTec");
    autoLoad_->setCheckable(true);
}

void CoolerMenus::showMode(CoolerMode mode) {
    const int code = coolerModeCode(mode);
    // A code outside 0..kCoolerModeCount-1 is ignored rather than used as an index. setChecked
    // does not trigger the action, so modeClicked is not emitted.
    if (code >= 0 && code < kCoolerModeCount) modeItem(mode)->setChecked(true);
}

void CoolerMenus::buildBaseMenu(const QStringList& baseNames, const QString& currentBase) {
    baseMenu_->clear();
    currentBase_ = currentBase;
    // A fresh exclusive group for each rebuild, so only one base item can be checked at a time.
    auto* group = new QActionGroup(baseMenu_);
    for (const QString& name : baseNames) {
        QAction* item = baseMenu_->addAction(name);
        item->setCheckable(true);
        item->setChecked(name == currentBase);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, name] {
            // A click on the base already current emits nothing. currentBase_ is updated before
            // the signal, so a handler that reads currentBase() sees the new name.
            if (name == currentBase_) return;
            currentBase_ = name;
            emit baseChosen(name);
        });
    }
}

}  // namespace zm::app
