/*
 * Gives tests the comment window's template list, memo and toolbar buttons. All five are looked up
 * once, when the driver is built, and the getters then return the stored pointers.
 */
#include "support/CommentWindowDriver.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QToolButton>

#include "app/comments/CommentWindow.h"
#include "support/NamedChild.h"

namespace zm::app {

// Each lookup throws when the child is missing, so an object that does not match the window fails
// here, before any test step runs.
CommentWindowDriver::CommentWindowDriver(const CommentWindow& window)
    : templates_(namedChild<QComboBox>(window, "cbCommentTemplates", "comment window")),
      memo_(namedChild<QPlainTextEdit>(window, "RzMemo1", "comment window")),
      refresh_(namedChild<QToolButton>(window, "BtnRefresh", "comment window")),
      insert_(namedChild<QToolButton>(window, "BtnInsertRecord", "comment window")),
      delete_(namedChild<QToolButton>(window, "BtnDeleteRecord", "comment window")) {}

}  // namespace zm::app
