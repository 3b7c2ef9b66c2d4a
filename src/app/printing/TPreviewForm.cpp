/*
 * A bare top-level window that has only its object name and title set.
 */
#include "app/printing/TPreviewForm.h"

namespace zm::app {

TPreviewForm::TPreviewForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("TPreviewForm"));
    setWindowTitle(QStringLiteral("PreviewForm"));
}

}  // namespace zm::app
