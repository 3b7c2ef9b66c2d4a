#include "support/TecBaseEditorDriver.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <stdexcept>
#include <string>

#include "app/tecbase/NumericEdit.h"
#include "app/tecbase/TecBaseEditor.h"

namespace zm::app {

namespace {

template <typename T>
T* child(const TecBaseEditor& editor, const char* name) {
    T* found = editor.findChild<T*>(QString::fromLatin1(name));
    // A test that cannot find what it drives is wrong, not failing.
    if (!found) throw std::logic_error(std::string("TEC base editor has no ") + name);
    return found;
}

}  // namespace

TecBaseEditorDriver::TecBaseEditorDriver(TecBaseEditor& editor)
    : editor_(editor),
      id_(child<QLineEdit>(editor, "ID")),
      list_(child<QListWidget>(editor, "IDList")),
      tabs_(child<QTabBar>(editor, "TECTab")),
      notice_(child<QLabel>(editor, "RecordNotice")),
      newButton_(child<QPushButton>(editor, "NewButton")),
      deleteButton_(child<QPushButton>(editor, "DeleteButton")),
      addButton_(child<QPushButton>(editor, "TypeAddBtn")) {}

NumericEdit* TecBaseEditorDriver::field(const char* recordField) const {
    return child<NumericEdit>(editor_, recordField);
}

}  // namespace zm::app
