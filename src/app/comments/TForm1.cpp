/*
 * Builds an empty top-level window titled "Comments", with no child widgets.
 */
#include "app/comments/TForm1.h"

namespace zm::app {

TForm1::TForm1(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Comments"));
}

}  // namespace zm::app
