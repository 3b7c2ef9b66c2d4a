#pragma once
// The program's windows, created in their fixed order with the main window
// first; the application owns them for the life of the program.
#include <memory>

#include "app/comments/TForm1.h"
#include "app/history/THistoryForm.h"
#include "app/main/AppContext.h"
#include "app/main/TMainForm.h"
#include "app/printing/TPreviewForm.h"
#include "app/thermostat/TfrmProperties.h"
#include "app/thermostat/TfrmThermostat.h"

class QApplication;
class QPalette;

namespace zm::app {

inline constexpr const char* kApplicationTitle = "D-Udivu (KT5305 Series)";

// Our own visual style: Fusion with a cool light palette, disabled
// controls greyed.
QPalette visualStylePalette();
void applyVisualStyle(QApplication& app);

struct AppWindows {
    std::unique_ptr<TMainForm> mainForm;
    std::unique_ptr<THistoryForm> historyForm;
    std::unique_ptr<TForm1> commentForm;
    std::unique_ptr<TPreviewForm> previewForm;
    std::unique_ptr<TfrmProperties> propertiesForm;
    std::unique_ptr<TfrmThermostat> thermostatForm;

    static AppWindows create(AppContext context);
};

}  // namespace zm::app
