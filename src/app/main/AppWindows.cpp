/*
 * Sets the Fusion style and a custom palette, then builds every window around the main window.
 * create copies what the other windows need from the context, moves the context into the main
 * window, and then creates the history, comment, preview and thermostat windows. Each of these is
 * mounted onto the main window's menus. Closing the main window closes the rest.
 */
#include "app/main/AppWindows.h"

#include <QApplication>
#include <QPalette>
#include <QPointer>
#include <vector>
#include <QStyleFactory>

#include "app/history/HistoryMenu.h"
#include "app/history/MainHistory.h"
#include "app/tecbase/TecBaseEditorMenu.h"
#include "app/thermostat/ThermostatBinding.h"
#include "app/printing/PrintMenu.h"
#include "app/results/ResultsMenu.h"

namespace zm::app {

QPalette visualStylePalette() {
    QPalette p;
    // Every colour group first, then the disabled group its own greyed
    // colours: a palette set for all groups alone would draw disabled
    // controls exactly like enabled ones.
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
    p.setColor(QPalette::PlaceholderText, QColor(120, 130, 145));

    // One grey serves the disabled text of windows, edits and buttons alike.
    const QColor greyedText(150, 158, 168);
    p.setColor(QPalette::Disabled, QPalette::WindowText, greyedText);
    p.setColor(QPalette::Disabled, QPalette::Text, greyedText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, greyedText);
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(232, 237, 242));
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(222, 229, 236));
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(170, 180, 192));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, QColor(235, 238, 242));
    // Fusion draws a disabled text's etched shadow with Light.
    p.setColor(QPalette::Disabled, QPalette::Light, QColor(246, 248, 250));
    return p;
}

void applyVisualStyle(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(visualStylePalette());
}

AppWindows AppWindows::create(AppContext context) {
    AppWindows windows;
    // Built before the context is moved into the main window; it keeps raw backend and clock
    // pointers, which stay valid while the main window holds the shared backend.
    const ThermostatOptions thermostat{context.backend.get(), context.clock, context.numberFormat, context.userFolder,
                                       context.timeScale};
    // Copied for the same reason: the moved-from context can no longer be read.
    const std::string userFolder = context.userFolder;
    const NumberFormat numberFormat = context.numberFormat;
    windows.mainWindow = std::make_unique<MainWindow>(std::move(context));
    // The history window works on the main window's MainHistory, so both show the same table.
    windows.historyWindow = std::make_unique<HistoryWindow>(windows.mainWindow->history());
    MainWindow* mainWindow = windows.mainWindow.get();
    // Parented to the main window, which deletes it; its callback adds the current run to the
    // history.
    auto* historyMenu = new HistoryMenu(mainWindow->menus(), mainWindow->history(), *windows.historyWindow,
                                        [mainWindow] { mainWindow->addRunToHistory(); }, mainWindow);
    windows.commentWindow = std::make_unique<CommentWindow>(userFolder);
    historyMenu->attachCommentWindow(windows.commentWindow.get());
    mountResultsWindow(*mainWindow, userFolder, numberFormat);
    mountTecBaseEditor(*mainWindow, userFolder, numberFormat);
    // The preview reads the same history table the history window shows.
    windows.previewWindow = std::make_unique<PrintPreviewWindow>(mainWindow->history().table());
    // The printout fetches the comment lines only when it prints, through a raw pointer to the
    // comment window that the returned windows own.
    mountHistoryPrinting(*mainWindow, historyMenu->printPlace(), *windows.historyWindow, *windows.previewWindow,
                         [comment = windows.commentWindow.get()] { return comment->commentLines(); });
    windows.propertiesWindow = std::make_unique<ThermostatPropertiesWindow>();
    windows.setPointRunWindow = std::make_unique<SetPointRunWindow>();
    mountThermostat(*mainWindow, *windows.propertiesWindow, *windows.setPointRunWindow, thermostat);
    // Closing the main window ends the program: every other window closes
    // with it, before the main window's close-time saves.
    const std::vector<QPointer<QWidget>> others = {windows.historyWindow.get(), windows.commentWindow.get(),
                                                   windows.previewWindow.get(), windows.propertiesWindow.get(),
                                                   windows.setPointRunWindow.get()};
    // QPointer skips any window already destroyed; using the main window as the context object
    // ends the connection together with it.
    QObject::connect(mainWindow, &MainWindow::closing, mainWindow, [others] {
        for (const QPointer<QWidget>& window : others)
            if (window) window->close();
    });
    // The windows are handed to the caller, whose unique pointers keep them alive for the run.
    return windows;
}

}  // namespace zm::app
