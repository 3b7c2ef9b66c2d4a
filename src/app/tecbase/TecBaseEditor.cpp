/*
 * Edits the cooler records of the TEC base in a tool dialog: a list of identifiers in the current
 * tab's section, the Cooler and wire fields, and New, Delete and Add/Modify buttons. shownId_
 * names the list item whose record the fields hold, or is empty when they belong to no item, and
 * highlightShownRecord keeps the highlight matched to it. Selecting an item parses its stored text
 * into the fields. Add/Modify builds text from the fields, writes it under the typed Cooler ID and
 * refills the list. Read and load problems appear in a red notice line; failed writes and deletes
 * appear in message boxes.
 */
#include "app/tecbase/TecBaseEditor.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/tecbase/NumericEdit.h"

namespace zm::app {

namespace {

constexpr const char* kInformationCaption = "Information ...";
constexpr const char* kNewId = "New";
// Tab indices follow the order the tabs are added in the constructor.
constexpr int kOneStageTab = 0;
constexpr int kTwoStageTab = 1;
// Numbers a record needs besides the optional wire conductivity.
constexpr int kOneStageNumbers = 12;
constexpr int kTwoStageNumbers = 13;
constexpr int kShortEditWidth = 56;
constexpr int kWideEditWidth = 96;
// The list is never narrower than this; fitListToNames only ever widens it.
constexpr int kIdListDesignWidth = 110;

// Uses the view's explicit size, so the text need not be null-terminated.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The default record is matched case-insensitively and kept out of the list.
bool isDefaultId(const QString& id) { return id.compare(qs(kDefaultCoolerId), Qt::CaseInsensitive) == 0; }

// Millimetre fields show 2 decimals without grouping, accept at most 5 typed characters and range
// from 0 to the maximum, 99 unless given.
NumericEdit::Format millimetres(double maximum = 99) { return {2, false, 5, 0.0, maximum}; }

}  // namespace

TecBaseEditor::TecBaseEditor(std::string basePath, NumberFormat nf, QWidget* parent)
    : QDialog(parent, Qt::Tool), base_(std::move(basePath)), nf_(nf) {
    setObjectName(QStringLiteral("TypeForm"));
    setWindowTitle(QString::fromLatin1(kTecBaseEditorTitle));
    setSizeGripEnabled(true);

    // Every numeric field is made here, so numericFields_ holds all of them in creation order.
    // clearFields and the zero check in storeRecord walk that list.
    const auto edit = [this](const char* name, NumericEdit::Format format, int width = kShortEditWidth) {
        auto* field = new NumericEdit(format, nf_, this);
        field->setObjectName(QString::fromLatin1(name));
        field->setFixedWidth(width);
        numericFields_.push_back(field);
        return field;
    };
    // Created in the order Add/Modify looks for a field still showing 0.
    a1_ = edit("A1", millimetres());
    b1_ = edit("B1", millimetres());
    e_ = edit("E", millimetres());
    f_ = edit("F", millimetres());
    d_ = edit("D", millimetres());
    // Ceramics thickness has no length limit and no range, unlike the other millimetre fields.
    h_ = edit("H", {2, false, 0, std::nullopt, std::nullopt});
    tec_ = edit("TEC", {4, false, 5, std::nullopt, std::nullopt});
    teh_ = edit("TEH", {4, false, 5, std::nullopt, std::nullopt});
    // The one-stage pellet count is an integer with grouping and parentheses for negatives.
    c_ = edit("C", {0, true, 0, std::nullopt, std::nullopt});
    id_ = new QLineEdit(QString::fromLatin1(kNewId), this);
    id_->setObjectName(QStringLiteral("ID"));
    a_ = edit("A", millimetres());
    b_ = edit("B", millimetres());
    // TC and TR show up to 11 decimals and have no length limit.
    tc_ = edit("TC", {11, false, 0, std::nullopt, std::nullopt}, kWideEditWidth);
    l_ = edit("L", millimetres(1000), kWideEditWidth);
    t_ = edit("T", {3, false, 5, 0.0, 99.0}, kWideEditWidth);
    tr_ = edit("TR", {11, false, 0, std::nullopt, std::nullopt}, kWideEditWidth);

    idList_ = new QListWidget(this);
    idList_->setObjectName(QStringLiteral("IDList"));
    idList_->setSelectionMode(QAbstractItemView::SingleSelection);
    idList_->setFixedWidth(kIdListDesignWidth);

    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("TECTab"));
    tabs_->addTab(QStringLiteral("One Stage"));
    tabs_->addTab(QStringLiteral("Two Stage"));
    tabs_->setDrawBase(false);

    // "Cooler": identifier, plates, ceramics, pellets.
    auto* cooler = new QGroupBox(QStringLiteral("Cooler"), this);
    auto* grid = new QGridLayout(cooler);
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setVerticalSpacing(2);
    const auto pair = [grid, this](int row, const QString& label, QWidget* first, QWidget* second,
                                   const QString& between = QStringLiteral("x")) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(first, row, 1);
        if (second) {
            grid->addWidget(new QLabel(between, this), row, 2, Qt::AlignCenter);
            grid->addWidget(second, row, 3);
        }
    };
    // The ID edit spans two short fields plus the "x" column between them.
    id_->setFixedWidth(2 * kShortEditWidth + 16);
    grid->addWidget(new QLabel(QStringLiteral("Cooler ID"), this), 0, 0);
    grid->addWidget(id_, 0, 1, 1, 3);
    pair(1, QStringLiteral("Cold size dimensions [mm x mm]"), a_, b_);
    pair(2, QStringLiteral("Hot size dimensions [mm x mm]"), a1_, b1_);
    pair(3, QStringLiteral("Ceramics thickness [mm]"), h_, nullptr);
    pelletsLabel_ = new QLabel(QStringLiteral("Pellets number"), this);
    stagesLabel_ = new QLabel(QStringLiteral("Pellets number of 1-/2- stage"), this);
    stagesSlash_ = new QLabel(QStringLiteral("/"), this);
    // The one-stage and two-stage pellet widgets share row 4, and showPelletFields makes only one
    // set visible.
    grid->addWidget(pelletsLabel_, 4, 0);
    grid->addWidget(stagesLabel_, 4, 0);
    grid->addWidget(c_, 4, 1);
    grid->addWidget(teh_, 4, 1);
    grid->addWidget(stagesSlash_, 4, 2, Qt::AlignCenter);
    grid->addWidget(tec_, 4, 3);
    pair(5, QStringLiteral("TE pellets cross-section [mm x mm]"), e_, f_);
    pair(6, QStringLiteral("TE pellets height [mm]"), d_, nullptr);
    // The empty column 4 takes the extra width, so the fixed-width fields stay packed on the left.
    grid->setColumnStretch(4, 1);

    auto* wire = new QGroupBox(QStringLiteral("Per a Wire"), this);
    auto* wireGrid = new QGridLayout(wire);
    wireGrid->setContentsMargins(6, 2, 6, 4);
    wireGrid->setVerticalSpacing(2);
    const std::pair<const char*, NumericEdit*> wireRows[] = {
        {"Electrical resistivity [xE-8 Ohm x m]", tr_},
        {"Thermal Conductivity [W/mK]", tc_},
        {"Length [mm]", l_},
        {"Cross-section [mm^2]", t_},
    };
    int row = 0;
    for (const auto& [label, field] : wireRows) {
        wireGrid->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        wireGrid->addWidget(field, row++, 1);
    }
    wireGrid->setColumnStretch(2, 1);

    auto* page = new QVBoxLayout;
    page->setSpacing(2);
    page->addWidget(tabs_);
    page->addWidget(cooler);
    page->addWidget(wire);
    page->addStretch(1);

    auto* body = new QHBoxLayout;
    body->addWidget(idList_);
    body->addLayout(page, 1);

    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("RecordNotice"));
    notice_->setWordWrap(true);
    notice_->setStyleSheet(QStringLiteral("color: #a01010;"));
    notice_->hide();

    const auto button = [this](const char* text, const char* name) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* newButton = button("New", "NewButton");
    QPushButton* deleteButton = button("Delete", "DeleteButton");
    QPushButton* addButton = button("Add/Modify", "TypeAddBtn");
    auto* bar = new QHBoxLayout;
    bar->addWidget(newButton);
    bar->addStretch(1);
    bar->addWidget(deleteButton);
    bar->addWidget(addButton);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(4);
    column->addLayout(body, 1);
    column->addWidget(notice_);
    column->addLayout(bar);

    // Keyboard order as the rows run on screen.
    QWidget* order[] = {idList_, id_, a_, b_, a1_, b1_, h_, c_, teh_, tec_, e_, f_, d_, tr_, tc_, l_, t_,
                        newButton, deleteButton, addButton};
    // Each widget is chained to the next, so the order array alone sets the keyboard order.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    connect(newButton, &QPushButton::clicked, this, &TecBaseEditor::clearFields);
    connect(deleteButton, &QPushButton::clicked, this, &TecBaseEditor::deleteSelectedRecord);
    connect(addButton, &QPushButton::clicked, this, &TecBaseEditor::storeRecord);
    connect(tabs_, &QTabBar::currentChanged, this, &TecBaseEditor::switchTab);
    // Whatever highlights an item (a click, the arrow keys, the space bar)
    // loads its record, so that the highlight and the fields always agree;
    // a click on the item already highlighted loads it again. The operator
    // taking the highlight away (Ctrl+click) leaves no record picked.
    connect(idList_, &QListWidget::itemSelectionChanged, this, [this] {
        if (idList_->selectedItems().isEmpty()) setShownRecord(std::nullopt);
        else loadSelectedRecord();
    });
    // A click on a newly selected item loads it through both connections.
    connect(idList_, &QListWidget::itemClicked, this, &TecBaseEditor::loadSelectedRecord);
    // A Cooler ID typed over names another record than the one loaded.
    connect(id_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Retyping the shown ID in any case keeps the link; any other text drops shownId_ and the
        // list highlight.
        if (shownId_ && text.compare(*shownId_, Qt::CaseInsensitive) != 0) setShownRecord(std::nullopt);
    });

    resize(444, 287);
    {
        // Signals are blocked so setting the first tab does not run switchTab; the constructor
        // does its work explicitly next.
        const QSignalBlocker quiet(tabs_);
        tabs_->setCurrentIndex(kOneStageTab);
    }
    showPelletFields();
    fillList();
    // The fields start as a new record: typing its Cooler ID comes first,
    // and no list item is made current by the focus.
    id_->setFocus(Qt::OtherFocusReason);
}

bool TecBaseEditor::twoStage() const { return tabs_->currentIndex() == kTwoStageTab; }

// The section follows the tab, so listing, loading, writing and deleting all address the tab
// shown.
std::string_view TecBaseEditor::section() const { return twoStage() ? kTwoStageSection : kOneStageSection; }

void TecBaseEditor::switchTab() {
    showPelletFields();
    // The fields keep the record of the other section: no item of this one
    // is theirs.
    shownId_.reset();
    fillList();
}

// Row 4 shows either the single pellet count or the two stage counts with a slash between.
void TecBaseEditor::showPelletFields() {
    const bool two = twoStage();
    pelletsLabel_->setVisible(!two);
    c_->setVisible(!two);
    stagesLabel_->setVisible(two);
    teh_->setVisible(two);
    stagesSlash_->setVisible(two);
    tec_->setVisible(two);
}

void TecBaseEditor::fillList() {
    {
        // Blocked so clearing and refilling emit no itemSelectionChanged, which would load a
        // record or drop shownId_.
        const QSignalBlocker quiet(idList_);
        idList_->clear();
        const IniRead stored = base_.read();
        // After a failed read the notice is shown, yet the list is still filled from the document
        // returned.
        if (stored.failed())
            showNotice(QStringLiteral("The TEC base cannot be read: ") + QString::fromStdString(stored.error));
        QStringList ids;
        for (const std::string& id : stored.doc.keys(section())) ids << QString::fromStdString(id);
        // Sorted case-insensitively first, then the default identifier is removed.
        ids.sort(Qt::CaseInsensitive);
        ids.removeIf(isDefaultId);
        idList_->addItems(ids);
        fitListToNames(stored.doc);
    }
    // The highlight is restored for shownId_, or shownId_ is cleared when its item is gone.
    highlightShownRecord();
}

void TecBaseEditor::setShownRecord(std::optional<QString> id) {
    shownId_ = std::move(id);
    highlightShownRecord();
}

void TecBaseEditor::highlightShownRecord() {
    const QSignalBlocker quiet(idList_);
    int row = -1;
    // The match ignores case, and when several items match, the last one wins.
    for (int i = 0; shownId_ && i < idList_->count(); ++i)
        if (idList_->item(i)->text().compare(*shownId_, Qt::CaseInsensitive) == 0) row = i;
    // Not listed ("Default", or gone from the base): the fields hold a
    // record of no item.
    if (row < 0) shownId_.reset();
    // setCurrentRow(-1) leaves no current item. The selection is cleared and the found row
    // selected explicitly, so at most one item is highlighted, and the blocker keeps this from
    // loading anything.
    idList_->setCurrentRow(row);
    idList_->clearSelection();
    if (row >= 0) idList_->item(row)->setSelected(true);
}

// The list shows every identifier of the base whole, on either tab (so
// that switching tabs does not move the fields), with room for a scroll bar.
void TecBaseEditor::fitListToNames(const IniDocument& doc) {
    const QFontMetrics fm(idList_->font());
    int widest = 0;
    for (std::string_view stage : {kOneStageSection, kTwoStageSection})
        for (const std::string& id : doc.keys(stage))
            widest = std::max(widest, fm.horizontalAdvance(QString::fromStdString(id)));
    // The item's own margins, as the list's item delegate lays its text out.
    const int itemMargins = 2 * (idList_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, idList_) + 1);
    const int scrollBar = idList_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, idList_);
    // For example, a widest name of 120 px, a focus-frame margin of 2 (item margins 2*(2+1)=6), a
    // frame of 1 and a scroll bar of 16 need 120+6+2+16 = 144.
    const int needed = widest + itemMargins + 2 * idList_->frameWidth() + scrollBar;
    // Never below the design width or the current width, so the list only ever grows.
    idList_->setFixedWidth(std::max({kIdListDesignWidth, needed, idList_->width()}));
}

void TecBaseEditor::loadSelectedRecord() {
    const QList<QListWidgetItem*> selected = idList_->selectedItems();
    if (selected.isEmpty()) return;
    const QString id = selected.first()->text();
    id_->setText(id);
    const bool two = twoStage();
    // A missing record falls back to emptyRecordText for the tab's kind.
    const std::string text = base_.recordText(section(), id.toStdString()).value_or(emptyRecordText(two));

    // What the record lacks reads as 0: a "*", a piece that is no number,
    // and the numbers missing at its end.
    QStringList numbers = QString::fromStdString(text).replace('*', '0').split(
        QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QStringList problems;
    // Any piece that still fails to parse after '*' became 0 is replaced by 0 and reported by its
    // 1-based position.
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        if (parseDoubleAnySeparator(numbers[i].toStdString())) continue;
        problems << QStringLiteral("number %1, \"%2\", is no number").arg(i + 1).arg(numbers[i]);
        numbers[i] = QStringLiteral("0");
    }
    const int needed = two ? kTwoStageNumbers : kOneStageNumbers;
    // For example, a one-stage record of 10 numbers is reported as having 10 of the 12 it needs
    // and gets two trailing zeros.
    if (numbers.size() < needed) {
        problems << QStringLiteral("it has %1 of the %2 numbers a %3 record needs")
                        .arg(numbers.size())
                        .arg(needed)
                        .arg(two ? QStringLiteral("two-stage") : QStringLiteral("one-stage"));
        while (numbers.size() < needed) numbers << QStringLiteral("0");
    }
    // The repaired pieces are joined with single spaces; pieces beyond the needed count are passed
    // on as they are.
    const Result<EditorFields> load = editorFieldsFromText(numbers.join(' ').toStdString(), two);
    if (!load) {
        // The fields still hold what they held: not this record.
        setShownRecord(std::nullopt);
        // The error names the cooler, and the fields are left untouched.
        showNotice(QStringLiteral("Cooler \"%1\": ").arg(id) + QString::fromStdString(load.error()));
        return;
    }
    showFields(*load);
    // shownId_ is set only after the fields are filled. The notice clears when nothing needed
    // repair.
    setShownRecord(id);
    showNotice(problems.isEmpty() ? QString()
                                  : QStringLiteral("Cooler \"%1\" is incomplete: %2. The fields without a number "
                                                   "show 0.")
                                        .arg(id, problems.join(QStringLiteral("; "))));
}

void TecBaseEditor::showFields(const EditorFields& f) {
    a_->setValue(f.coldA);
    b_->setValue(f.coldB);
    a1_->setValue(f.hotA);
    b1_->setValue(f.hotB);
    h_->setValue(f.ceramics);
    // Only the current tab's pellet fields are set; the hidden ones keep their earlier values.
    if (twoStage()) {
        tec_->setValue(f.coldStagePellets);
        teh_->setValue(f.hotStagePellets);
    } else {
        c_->setValue(f.pellets);
    }
    e_->setValue(f.pelletA);
    f_->setValue(f.pelletB);
    d_->setValue(f.pelletHeight);
    tr_->setValue(f.resistivity);
    l_->setValue(f.wireLength);
    t_->setValue(f.crossSection);
    tc_->setValue(f.conductivity);
}

// Reads every field, the hidden pellet fields included; buildRecordText gets the tab kind
// separately.
EditorFields TecBaseEditor::fieldValues() const {
    EditorFields f;
    f.coldA = a_->value();
    f.coldB = b_->value();
    f.hotA = a1_->value();
    f.hotB = b1_->value();
    f.ceramics = h_->value();
    f.pellets = c_->value();
    f.coldStagePellets = tec_->value();
    f.hotStagePellets = teh_->value();
    f.pelletA = e_->value();
    f.pelletB = f_->value();
    f.pelletHeight = d_->value();
    f.resistivity = tr_->value();
    f.wireLength = l_->value();
    f.crossSection = t_->value();
    f.conductivity = tc_->value();
    return f;
}

void TecBaseEditor::storeRecord() {
    // Without any wire data a field still showing 0 is taken for one not
    // filled in yet.
    if (tr_->value() == 0 && l_->value() == 0 && t_->value() == 0) {
        for (NumericEdit* field : numericFields_) {
            // Hidden fields are skipped, as are fields whose text is anything but exactly "0". The
            // first match in creation order (A1, B1, E, F, D, H, ...) gets the focus and a beep,
            // and nothing is written.
            if (!field->isVisibleTo(this) || field->text() != QStringLiteral("0")) continue;
            field->setFocus(Qt::OtherFocusReason);
            QApplication::beep();
            return;
        }
    }
    // An empty result leaves the base unchanged.
    const std::optional<std::string> text = buildRecordText(fieldValues(), twoStage(), nf_);
    if (!text) {
        QMessageBox::warning(this, QString::fromLatin1(kInformationCaption),
                             QStringLiteral("A value of the record has no text form; nothing was written."));
        return;
    }
    // Written under the Cooler ID text as typed, in the current tab's section.
    const Outcome written = base_.writeRecord(section(), id_->text().toStdString(), *text);
    if (!written) {
        QMessageBox::warning(this, QString::fromLatin1(kInformationCaption),
                             QStringLiteral("The record was not written to %1:\n%2")
                                 .arg(QString::fromStdString(base_.path()), QString::fromStdString(written.error())));
        return;
    }
    // A repair notice from loading stays until a write succeeds.
    showNotice(QString());
    QMessageBox::information(this, QString::fromLatin1(kInformationCaption), QStringLiteral("Completed!"));
    // The fields are now the record stored under their Cooler ID.
    shownId_ = id_->text();
    // fillList highlights the stored ID, or clears shownId_ when it is not listed, as for the
    // default ID.
    fillList();
}

void TecBaseEditor::deleteSelectedRecord() {
    // No record shown: nothing to delete, and no question.
    if (!shownId_) return;
    const QString id = *shownId_;
    QMessageBox ask(QMessageBox::Information, QString::fromLatin1(kInformationCaption),
                    QStringLiteral("Delete cooler inforamation!"), QMessageBox::Yes | QMessageBox::No, this);
    if (ask.exec() != QMessageBox::Yes) return;
    // Deletes by the shown record's ID, not by the Cooler ID text, which may have been edited.
    const Outcome removed = base_.deleteRecord(section(), id.toStdString());
    if (!removed) {
        QMessageBox::warning(this, QString::fromLatin1(kInformationCaption),
                             QStringLiteral("\"%1\" was not deleted from %2:\n%3")
                                 .arg(id, QString::fromStdString(base_.path()), QString::fromStdString(removed.error())));
        return;
    }
    QMessageBox::information(this, QString::fromLatin1(kInformationCaption), QStringLiteral("Deleted."));
    // The fields still hold the deleted record: one of no list item, which
    // a second Delete must not take for the next.
    shownId_.reset();
    fillList();
}

void TecBaseEditor::clearFields() {
    // setValue emits valueChanged for each field that was not already 0.
    for (NumericEdit* field : numericFields_) field->setValue(0);
    setShownRecord(std::nullopt);
    id_->setText(QString::fromLatin1(kNewId));
    showNotice(QString());
}

void TecBaseEditor::showNotice(const QString& text) {
    notice_->setText(text);
    // An empty text hides the notice, so its row takes no space.
    notice_->setVisible(!text.isEmpty());
}

}  // namespace zm::app
