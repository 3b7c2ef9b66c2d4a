#include "app/thermostat/SetPointRunWindow.h"

namespace zm::app {

SetPointRunWindow::SetPointRunWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("SetPointRunWindow"));
    setWindowTitle(QStringLiteral("Thermostat"));
}

}  // namespace zm::app
