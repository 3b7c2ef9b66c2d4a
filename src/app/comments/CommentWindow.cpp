#include "app/comments/CommentWindow.h"

namespace zm::app {

CommentWindow::CommentWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("CommentWindow"));
    setWindowTitle(QStringLiteral("Comments"));
}

}  // namespace zm::app
