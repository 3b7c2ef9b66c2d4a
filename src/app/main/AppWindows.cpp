#include "app/main/AppWindows.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

#include "app/history/HistoryMenu.h"
#include "app/history/MainHistory.h"

namespace zm::app {

void applyVisualStyle(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette p;
    p.setColor(QPalette::Window, QColor(226, 234, 242));
    p.setColor(QPalette::WindowText, QColor(20, 30, 45));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(236, 242, 248));
    p.setColor(QPalette::Text, QColor(20, 30, 45));
    p.setColor(QPalette::Button, QColor(210, 222, 236));
    p.setColor(QPalette::ButtonText, QColor(20, 30, 45));
    p.setColor(QPalette::Highlight, QColor(70, 120, 180));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(250, 252, 255));
    p.setColor(QPalette::ToolTipText, QColor(20, 30, 45));
    app.setPalette(p);
}

AppWindows AppWindows::create(AppContext context) {
    AppWindows windows;
    windows.mainForm = std::make_unique<TMainForm>(std::move(context));
    windows.historyForm = std::make_unique<THistoryForm>(windows.mainForm->history());
    TMainForm* mainForm = windows.mainForm.get();
    new HistoryMenu(mainForm->menus(), mainForm->history(), *windows.historyForm,
                    [mainForm] { mainForm->addRunToHistory(); }, mainForm);
    windows.commentForm = std::make_unique<TForm1>();
    windows.previewForm = std::make_unique<TPreviewForm>();
    windows.propertiesForm = std::make_unique<TfrmProperties>();
    windows.thermostatForm = std::make_unique<TfrmThermostat>();
    return windows;
}

}  // namespace zm::app
