#include "app/printing/PrintPreviewWindow.h"

namespace zm::app {

PrintPreviewWindow::PrintPreviewWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("PrintPreviewWindow"));
    setWindowTitle(QStringLiteral("PreviewForm"));
}

}  // namespace zm::app
