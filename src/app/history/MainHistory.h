#pragma once
// The history the main window adds to: the table, its session rules, the
// recovery journal in the user folder and the questions and file dialogs
// they need, asked with Qt dialogs.
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "history/HistorySession.h"
#include "history/HistoryTable.h"

namespace zm::app {

inline constexpr const char* kRestoreCaption = "Questions";
inline constexpr const char* kCsvFileFilter = "History csv file (*.csv)";
inline constexpr const char* kCsvFileSuffix = "csv";

// "Restore N history rows that were not saved?"
QString restoreQuestion(int rows);

// A save dialog with the given filter that appends `suffix` to a bare name.
std::optional<std::string> chooseFileToSave(QWidget* parent, const QString& filter, const QString& suffix);

class QtHistoryDialogs final : public HistoryDialogs {
public:
    explicit QtHistoryDialogs(QWidget* parent) : parent_(parent) {}
    SaveAnswer askSaveHistory() override;
    std::optional<std::string> chooseFileToSave() override;
    std::optional<std::string> chooseFileToLoad() override;
    void showError(const std::string& message) override;
    // Yes/No: put back the rows a previous run left unsaved.
    bool askRestore(int rows);

private:
    QWidget* parent_;
};

class MainHistory {
public:
    // With a user folder every addition is also kept in its recovery journal.
    MainHistory(QWidget* parent, const NumberFormat& nf, const std::string& userFolder);

    HistoryTable& table() { return table_; }
    HistorySession& session() { return session_; }
    const NumberFormat& numberFormat() const { return session_.numberFormat(); }

    // The save on close: an unsaved table goes into the "history" folder.
    CloseSaveResult saveOnClose();

    // At start: when the journal holds rows a previous run never saved, asks
    // whether to restore them. Yes puts them back as unsaved rows; No clears
    // the journal. Returns the number of data rows restored.
    int offerRecovery();

private:
    std::string userFolder_;
    HistoryTable table_;
    QtHistoryDialogs dialogs_;
    HistorySession session_;
};

}  // namespace zm::app
