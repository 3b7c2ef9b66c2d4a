#pragma once
// The GUI tests' hold on the comment window: the template list, the text and
// the toolbar's buttons, found once here by object name.
class QComboBox;
class QPlainTextEdit;
class QToolButton;

namespace zm::app {

class CommentWindow;

class CommentWindowDriver {
public:
    explicit CommentWindowDriver(const CommentWindow& window);

    QComboBox* templates() const { return templates_; }
    QPlainTextEdit* memo() const { return memo_; }
    QToolButton* refreshButton() const { return refresh_; }
    QToolButton* insertButton() const { return insert_; }
    QToolButton* deleteButton() const { return delete_; }

private:
    QComboBox* templates_;
    QPlainTextEdit* memo_;
    QToolButton* refresh_;
    QToolButton* insert_;
    QToolButton* delete_;
};

}  // namespace zm::app
