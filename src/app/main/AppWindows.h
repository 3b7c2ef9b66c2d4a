#pragma once
// The program's windows, created in their fixed order with the main window
// first; the application owns them for the life of the program.
#include <memory>

#include "app/comments/CommentWindow.h"
#include "app/history/HistoryWindow.h"
#include "app/main/AppContext.h"
#include "app/main/MainWindow.h"
#include "app/printing/PrintPreviewWindow.h"
#include "app/thermostat/ThermostatPropertiesWindow.h"
#include "app/thermostat/SetPointRunWindow.h"

class QApplication;
class QPalette;

namespace zm::app {

inline constexpr const char* kApplicationTitle = "D-Udivu (KT5305 Series)";

// Our own visual style: Fusion with a cool light palette, disabled
// controls greyed.
QPalette visualStylePalette();
void applyVisualStyle(QApplication& app);

struct AppWindows {
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<HistoryWindow> historyWindow;
    std::unique_ptr<CommentWindow> commentWindow;
    std::unique_ptr<PrintPreviewWindow> previewWindow;
    std::unique_ptr<ThermostatPropertiesWindow> propertiesWindow;
    std::unique_ptr<SetPointRunWindow> setPointRunWindow;

    static AppWindows create(AppContext context);
};

}  // namespace zm::app
