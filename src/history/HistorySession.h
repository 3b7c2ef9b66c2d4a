#pragma once
// The history operations of the main window's "History" menu: Add, New,
// Save, Load, the save on close and the restore after a crash. Questions and
// file choices go through HistoryDialogs, so the rules run (and are tested)
// without a user interface.
//
// Nothing the operator has not been offered to keep is ever dropped: a
// cancelled file dialog or a file that cannot be written leaves the table
// unsaved, and while the table is unsaved the recovery journal holds
// exactly its rows (after every addition, deletion, New, Load and Save), so
// a crash brings back the table as it was, no more and no less.
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "common/NumberFormat.h"
#include "vocabulary/ChannelResult.h"
#include "history/HistoryBlock.h"
#include "history/HistoryJournal.h"
#include "history/HistoryTable.h"

namespace zm {

inline constexpr const char* kSaveQuestion = "Save history to the file?";
inline constexpr const char* kSaveQuestionCaption = "Information ..";
inline constexpr const char* kHistoryFileFilter = "History text file|*.txt";
inline constexpr const char* kHistoryFileExtension = "*.txt";
inline constexpr const char* kHistoryFolderName = "history";

enum class SaveAnswer { Yes, No, Cancel };

class HistoryDialogs {
public:
    virtual ~HistoryDialogs() = default;
    // kSaveQuestion with the buttons Yes, No and Cancel.
    virtual SaveAnswer askSaveHistory() = 0;
    // The history save and open dialogs; nothing when cancelled.
    virtual std::optional<std::string> chooseFileToSave() = 0;
    virtual std::optional<std::string> chooseFileToLoad() = 0;
    virtual void showError(const std::string& message) = 0;
};

struct [[nodiscard]] CloseSaveResult {
    enum class Status { NothingToSave, Written, Failed };
    Status status = Status::NothingToSave;
    std::string path;   // the file written (or tried)
    std::string error;  // when Failed
};

// "<date> <time>.txt" with "-" as the date and the time separator.
std::string autoSaveFileName(const std::tm& localTime);

class HistorySession {
public:
    // Without a journal path nothing is journalled.
    HistorySession(HistoryTable& table, HistoryDialogs& dialogs, NumberFormat nf,
                   std::optional<HistoryJournal> journal = std::nullopt);

    HistoryTable& table() { return table_; }
    const NumberFormat& numberFormat() const { return nf_; }

    // Adds one block for the run; returns the number of module rows added.
    int add(ChannelResults& results, const HistoryContext& context);

    // The history window's "Delete": the marked rows, or the popup row when
    // none is marked (see deleteRows). Returns the number of rows removed.
    int deleteRows(int popupRow);

    // True when the table was cleared: it was saved, or the operator chose
    // No; Cancel, a cancelled file dialog or a failed write keep it.
    bool newHistory();

    // True when the table is saved afterwards. Writes only when something
    // was added since the last save.
    bool save();

    // True when a file was loaded (the statistics are then recalculated).
    // The current table is kept when the file cannot be read or the
    // operator cancels the question about unsaved rows.
    bool load();

    // Writes an unsaved table without asking into the "history" folder of
    // the user folder (created when missing), named from `localTime`.
    CloseSaveResult saveOnClose(const std::string& userFolder, const std::tm& localTime);

    // Blocks a previous run added but never saved (it ended by a crash).
    std::vector<HistoryBlock> recoverableBlocks() const;
    // Appends them to the table as unsaved additions.
    void restoreRecovered();
    // The operator does not want them back.
    void discardRecovered();

private:
    [[nodiscard]] bool writeTo(const std::string& path);
    void clearJournal();
    // A journal that cannot be written is told to the operator; the table goes on.
    void reportJournalFailure(const Outcome& outcome);
    // Writes the journal afresh from the table: its rows while it is
    // unsaved, nothing once it is saved.
    void syncJournal();

    HistoryTable& table_;
    HistoryDialogs& dialogs_;
    NumberFormat nf_;
    std::optional<HistoryJournal> journal_;
};

}  // namespace zm
