/*
 * A bare top-level window titled "History", with no content of its own.
 */
#include "app/history/THistoryForm.h"

namespace zm::app {

THistoryForm::THistoryForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("THistoryForm"));
    setWindowTitle(QStringLiteral("History"));
}

}  // namespace zm::app
