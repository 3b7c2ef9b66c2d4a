#pragma once
// History → "Results": opens the Results window on the results database of
// the user folder ("results.sqlite"), made at the first click and searched
// afresh at each.
#include <string>

#include "common/NumberFormat.h"

class QAction;

namespace zm::app {

class MainWindow;

// Adds the item to the main window's History menu and gives it back.
QAction* mountResultsWindow(MainWindow& mainWindow, const std::string& userFolder, NumberFormat numberFormat);

}  // namespace zm::app
