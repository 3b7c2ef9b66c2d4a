#pragma once
// "Add TE Cooler": adds, changes and deletes the cooler type records of the
// current TEC base. The list shows the identifiers of the section of the
// current tab ("One Stage": `1stage`, "Two Stage": `2stage`) without
// "Default"; a click loads a record into the fields. Every change is
// written to the base file at once; closing saves nothing.
//
// The list highlights the record the fields show, and only that one:
// nothing while the fields hold a record of no list item (at the start,
// after "New", after a tab switch, after a delete, once the Cooler ID is
// typed over). Delete removes the highlighted record, so never one the
// user did not pick.
#include <QDialog>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/NumberFormat.h"
#include "tecbase/RecordText.h"
#include "tecbase/TecBase.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QTabBar;

namespace zm::app {

class NumericEdit;

inline constexpr const char* kTecBaseEditorTitle = "Add TE Cooler";
inline constexpr const char* kTecBaseEditorMenuText = "TEC Base Editor";

class TecBaseEditor : public QDialog {
    Q_OBJECT
public:
    // `basePath`: the file of the current TEC base; `nf`: the number format
    // of the numbers shown and written.
    TecBaseEditor(std::string basePath, NumberFormat nf, QWidget* parent = nullptr);

public slots:
    // The list item clicked: its record into the fields.
    void loadSelectedRecord();
    // "Add/Modify": the fields written under the Cooler ID.
    void storeRecord();
    // "Delete": the record the fields show removed, after a question;
    // nothing (and no question) while they show none.
    void deleteSelectedRecord();
    // "New": every field 0, nothing selected, Cooler ID "New".
    void clearFields();

private:
    bool twoStage() const;
    std::string_view section() const;
    void switchTab();
    // The list refilled from the section of the current tab, without
    // "Default", highlighting the record the fields show.
    void fillList();
    // The fields show the record of `id` in the section of the current tab,
    // or (nothing) a record of no list item: the highlight follows.
    void setShownRecord(std::optional<QString> id);
    void highlightShownRecord();
    void fitListToNames(const IniDocument& doc);
    void showPelletFields();
    EditorFields fieldValues() const;
    void showFields(const EditorFields& fields);
    void showNotice(const QString& text);

    TecBase base_;
    NumberFormat nf_;
    QListWidget* idList_;
    QTabBar* tabs_;
    QLineEdit* id_;
    NumericEdit *a1_, *b1_, *e_, *f_, *d_, *h_, *tec_, *teh_, *c_, *a_, *b_, *tc_, *l_, *t_, *tr_;
    // In the order Add/Modify checks them for a 0.
    std::vector<NumericEdit*> numericFields_;
    QLabel* pelletsLabel_;
    QLabel* stagesLabel_;
    QLabel* stagesSlash_;
    QLabel* notice_;
    // The identifier of the record the fields show, as listed.
    std::optional<QString> shownId_;
};

}  // namespace zm::app
