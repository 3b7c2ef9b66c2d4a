#pragma once
// The GUI tests' hold on "Add TE Cooler": its widgets, found once here by
// object name, so that a test says what it presses ("Delete", a record
// field) rather than how the window names it.
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabBar;

namespace zm::app {

class NumericEdit;
class TecBaseEditor;

class TecBaseEditorDriver {
public:
    explicit TecBaseEditorDriver(TecBaseEditor& editor);

    TecBaseEditor& editor() const { return editor_; }
    QLineEdit* id() const { return id_; }
    QListWidget* list() const { return list_; }
    QTabBar* tabs() const { return tabs_; }
    QLabel* notice() const { return notice_; }
    QPushButton* newButton() const { return newButton_; }
    QPushButton* deleteButton() const { return deleteButton_; }
    QPushButton* addButton() const { return addButton_; }
    // A record field's box by the field's name in the TEC base ("A", "TR" ...).
    NumericEdit* field(const char* recordField) const;

private:
    TecBaseEditor& editor_;
    QLineEdit* id_;
    QListWidget* list_;
    QTabBar* tabs_;
    QLabel* notice_;
    QPushButton* newButton_;
    QPushButton* deleteButton_;
    QPushButton* addButton_;
};

}  // namespace zm::app
