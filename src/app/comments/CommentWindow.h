#pragma once
// The comment window "Comment": free text printed above the history, and
// the comment templates of "comments.ini" in the user folder. Choosing a
// template puts today's date and the template's text into the comment;
// "Insert Record" stores the comment as a new template, "Delete Record"
// removes the template chosen. The file is read once, when the window is
// created, and written after every insert and delete.
#include <QStringList>
#include <QWidget>
#include <string>

#include "history/CommentStore.h"

class QComboBox;
class QPlainTextEdit;

namespace zm::app {

class CommentWindow : public QWidget {
    Q_OBJECT
public:
    // `userFolder` empty: templates are kept for this run only.
    explicit CommentWindow(std::string userFolder, QWidget* parent = nullptr);

    // The comment as shown, line by line: what the printout puts above the
    // history table.
    QStringList commentLines() const;

public slots:
    // "Refresh": the template list rebuilt from the templates held.
    void fillTemplateList();
    // The comment as a new template, under a title asked for.
    void insertTemplate();
    // The template chosen removed; nothing when none is chosen.
    void deleteTemplate();
    // Today's date and the text of the template at `item` of the list.
    void chooseTemplate(int item);

private:
    // The template chosen in the list; -1 when none is (also when a typed
    // text is shown instead).
    int chosenTemplate() const;
    bool saveTemplates() const;
    static QString today();

    std::string userFolder_;
    CommentStore store_;
    QComboBox* templates_;
    QPlainTextEdit* memo_;
};

}  // namespace zm::app
