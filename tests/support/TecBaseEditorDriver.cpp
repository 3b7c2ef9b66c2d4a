/*
 * Gives tests the TEC base editor's widgets. The fixed widgets are found once by object name at
 * construction. Record fields are looked up by name on demand.
 */
#include "support/TecBaseEditorDriver.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>

#include "app/tecbase/NumericEdit.h"
#include "app/tecbase/TecBaseEditor.h"
#include "support/NamedChild.h"

namespace zm::app {

namespace {

// Fixes the window name used in the error messages.
template <typename T>
T* child(const TecBaseEditor& editor, const char* name) {
    return namedChild<T>(editor, name, "TEC base editor");
}

}  // namespace

// The editor is kept by reference, so field() can search it later.
TecBaseEditorDriver::TecBaseEditorDriver(TecBaseEditor& editor)
    : editor_(editor),
      id_(child<QLineEdit>(editor, "ID")),
      list_(child<QListWidget>(editor, "IDList")),
      tabs_(child<QTabBar>(editor, "TECTab")),
      notice_(child<QLabel>(editor, "RecordNotice")),
      newButton_(child<QPushButton>(editor, "NewButton")),
      deleteButton_(child<QPushButton>(editor, "DeleteButton")),
      addButton_(child<QPushButton>(editor, "TypeAddBtn")) {}

// Searched on every call, so any record field name can be asked for without a member for each.
NumericEdit* TecBaseEditorDriver::field(const char* recordField) const {
    return child<NumericEdit>(editor_, recordField);
}

}  // namespace zm::app
