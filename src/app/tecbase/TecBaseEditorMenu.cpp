#include "app/tecbase/TecBaseEditorMenu.h"

#include <QAction>
#include <QMenu>

#include "app/main/CoolerBinding.h"
#include "app/main/MainWindow.h"
#include "app/main/SettingsBinding.h"
#include "app/tecbase/TecBaseEditor.h"
#include "settings/UserFolder.h"

namespace zm::app {

namespace {

// The file of the base in use, as the cooler strip reads it. A name that
// leads outside the user folder keeps its "..", so that the base refuses it.
std::string currentBasePath(MainWindow& window, const std::string& userFolder) {
    if (userFolder.empty()) return {};
    const std::string name = window.settings().baseFile(window.cooler().baseName());
    const settings::UserFile file = settings::resolveUserFile(userFolder, name);
    return file.ok() ? file.path : settings::joinPath(userFolder, name);
}

}  // namespace

QAction* mountTecBaseEditor(MainWindow& window, std::string userFolder, NumberFormat nf) {
    QMenu* file = window.menus().file;
    auto* item = new QAction(QString::fromLatin1(kTecBaseEditorMenuText), file);
    item->setObjectName(QStringLiteral("TECBase2"));
    // Above the separator that sets "Exit" apart.
    QAction* before = window.menus().exit;
    const QList<QAction*> items = file->actions();
    const qsizetype exitAt = items.indexOf(before);
    if (exitAt > 0 && items[exitAt - 1]->isSeparator()) before = items[exitAt - 1];
    file->insertAction(before, item);

    QObject::connect(item, &QAction::triggered, &window, [&window, userFolder = std::move(userFolder), nf] {
        const std::string path = currentBasePath(window, userFolder);
        {
            TecBaseEditor editor(path, nf, &window);
            editor.exec();
        }
        window.cooler().reloadTypeListKeepingText();
    });
    return item;
}

}  // namespace zm::app
