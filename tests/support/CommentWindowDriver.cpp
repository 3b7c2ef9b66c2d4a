#include "support/CommentWindowDriver.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QToolButton>
#include <stdexcept>
#include <string>

#include "app/comments/CommentWindow.h"

namespace zm::app {

namespace {

template <typename T>
T* child(const CommentWindow& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    // A test that cannot find what it drives is wrong, not failing.
    if (!found) throw std::logic_error(std::string("comment window has no ") + name);
    return found;
}

}  // namespace

CommentWindowDriver::CommentWindowDriver(const CommentWindow& window)
    : templates_(child<QComboBox>(window, "cbCommentTemplates")),
      memo_(child<QPlainTextEdit>(window, "RzMemo1")),
      refresh_(child<QToolButton>(window, "BtnRefresh")),
      insert_(child<QToolButton>(window, "BtnInsertRecord")),
      delete_(child<QToolButton>(window, "BtnDeleteRecord")) {}

}  // namespace zm::app
