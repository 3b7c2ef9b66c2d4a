/*
 * Builds the "Comment" window: a toolbar with an editable template list and three buttons, above a
 * plain-text memo, backed by a CommentStore that the constructor reads once from the user folder.
 * Each list item carries its store index as item data, and chosenTemplate and chooseTemplate use
 * that data to map list rows back to store entries. fillTemplateList must run again after every
 * add or remove so those indices match again. Insert and delete change the store first, rebuild
 * the list, then write the file; with no user folder nothing is written.
 */
#include "app/comments/CommentWindow.h"

#include <QComboBox>
#include <QDate>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "settings/UserFolder.h"

namespace zm::app {

namespace {

// A fixed width in pixels, so the toolbar's layout does not follow the length of the titles.
constexpr int kTemplateListWidth = 145;

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Both loading and saving use this path, so they read and write the same file.
std::string commentsPath(const std::string& userFolder) {
    return settings::resolveUserFile(userFolder, kCommentsFileName).path;
}

}  // namespace

CommentWindow::CommentWindow(std::string userFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), userFolder_(std::move(userFolder)) {
    setObjectName(QStringLiteral("CommentWindow"));
    setWindowTitle(QStringLiteral("Comment"));

    auto* bar = new QToolBar(this);
    templates_ = new QComboBox(bar);
    templates_->setObjectName(QStringLiteral("cbCommentTemplates"));
    // Editable so that a title can be typed. NoInsert keeps typed text out of the list, which
    // stays at one item per stored template.
    templates_->setEditable(true);
    templates_->setInsertPolicy(QComboBox::NoInsert);
    templates_->setFixedWidth(kTemplateListWidth);
    bar->addWidget(templates_);
    // Makes a text-only tool button on the bar, with the given caption and object name.
    const auto button = [this, bar](const char* text, const char* name) {
        auto* b = new QToolButton(bar);
        b->setText(QString::fromLatin1(text));
        b->setObjectName(QString::fromLatin1(name));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
        return b;
    };
    QToolButton* refresh = button("Refresh", "BtnRefresh");
    QToolButton* insert = button("Insert Record", "BtnInsertRecord");
    QToolButton* remove = button("Delete Record", "BtnDeleteRecord");

    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("RzMemo1"));
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(memo_, 1);
    resize(420, 240);

    connect(refresh, &QToolButton::clicked, this, &CommentWindow::fillTemplateList);
    connect(insert, &QToolButton::clicked, this, &CommentWindow::insertTemplate);
    connect(remove, &QToolButton::clicked, this, &CommentWindow::deleteTemplate);
    // An item chosen from the list, or a title typed in full and confirmed;
    // other typing leaves the comment alone.
    connect(templates_, &QComboBox::activated, this, &CommentWindow::chooseTemplate);

    // A file that cannot be read gives an empty list, without a word.
    if (!userFolder_.empty()) store_.load(commentsPath(userFolder_));
    // The list is filled before the memo gets its text, so the memo starts with today's date
    // alone.
    fillTemplateList();
    memo_->setPlainText(today());
}

QString CommentWindow::today() { return QLocale().toString(QDate::currentDate(), QLocale::ShortFormat); }

QStringList CommentWindow::commentLines() const { return memo_->toPlainText().split(QLatin1Char('\n')); }

void CommentWindow::fillTemplateList() {
    templates_->clear();
    // The item data is the template's index in the store, and it stays the same when the shown
    // text is edited.
    for (int i = 0; i < store_.count(); ++i) templates_->addItem(qs(store_.title(i)), i);
    // Index -1 leaves nothing chosen after every rebuild, so Delete does nothing until an item is
    // picked again.
    templates_->setCurrentIndex(-1);
}

int CommentWindow::chosenTemplate() const {
    const int item = templates_->currentIndex();
    // A template counts as chosen only when the shown text equals that item's text. A title typed
    // over the selection gives -1, so Delete never removes a template whose title is no longer
    // shown.
    if (item < 0 || templates_->currentText() != templates_->itemText(item)) return -1;
    return templates_->itemData(item).toInt();
}

void CommentWindow::chooseTemplate(int item) {
    const QVariant index = templates_->itemData(item);
    // Skips an item with no index data, or one whose index is at or past the store's end.
    if (!index.isValid() || index.toInt() >= store_.count()) return;
    // The date comes on the first line and the template's text below it, replacing whatever the
    // memo held.
    memo_->setPlainText(today() + QLatin1Char('\n') + qs(store_.text(index.toInt())));
}

void CommentWindow::insertTemplate() {
    // A cancelled question gives an empty title; the template is stored all
    // the same.
    const QString title = QInputDialog::getText(this, QStringLiteral("Input box"),
                                                QStringLiteral("Input comment title"), QLineEdit::Normal, QString());
    QString text = memo_->toPlainText();
    // An empty comment is stored as a single space, so no template has empty text.
    if (text.isEmpty()) text = QStringLiteral(" ");
    // A false return from add is reported as every one of the kMaxCommentTemplates places being
    // taken.
    if (!store_.add(title.toStdString(), text.toStdString())) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("All %1 comment templates are in use: delete one before inserting "
                                            "another.")
                                 .arg(kMaxCommentTemplates));
        return;
    }
    // The list is rebuilt before the save, so the new template shows even if the file cannot be
    // written.
    fillTemplateList();
    if (!saveTemplates())
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("The comment templates could not be written to %1; the new template "
                                            "is kept until the program ends.")
                                 .arg(qs(commentsPath(userFolder_))));
}

void CommentWindow::deleteTemplate() {
    // Whatever goes wrong here is passed over in silence.
    const int index = chosenTemplate();
    // The index is checked against the store's size as well as against -1.
    if (index < 0 || index >= store_.count()) return;
    store_.remove(index);
    fillTemplateList();
    // The result of the save is not looked at here.
    saveTemplates();
}

bool CommentWindow::saveTemplates() const {
    // With no user folder there is nothing to write; the call reports success, so insert shows no
    // warning.
    if (userFolder_.empty()) return true;
    return store_.save(commentsPath(userFolder_));
}

}  // namespace zm::app
