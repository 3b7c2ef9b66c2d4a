#pragma once
// The File menu's "TEC Base Editor" (`TECBase2`): opens the editor on the
// current TEC base, modally; when it closes, the cooler type list is
// reloaded and the type shown before is selected again when it still
// exists.
#include <string>

#include "common/NumberFormat.h"

class QAction;

namespace zm::app {

class MainWindow;

QAction* mountTecBaseEditor(MainWindow& window, std::string userFolder, NumberFormat nf);

}  // namespace zm::app
