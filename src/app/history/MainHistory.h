#pragma once
// The history the main window adds to: the table, its session rules and the
// questions and file dialogs they need, asked with Qt dialogs.
#include <QWidget>
#include <memory>
#include <string>

#include "history/HistorySession.h"
#include "history/HistoryTable.h"

namespace zm::app {

class QtHistoryDialogs final : public HistoryDialogs {
public:
    explicit QtHistoryDialogs(QWidget* parent) : parent_(parent) {}
    SaveAnswer askSaveHistory() override;
    std::optional<std::string> chooseFileToSave() override;
    std::optional<std::string> chooseFileToLoad() override;
    void showError(const std::string& message) override;

private:
    QWidget* parent_;
};

class MainHistory {
public:
    MainHistory(QWidget* parent, const NumberFormat& nf, const std::string& userFolder);

    HistoryTable& table() { return table_; }
    HistorySession& session() { return session_; }
    // The save on close: an unsaved table goes into the "history" folder.
    CloseSaveResult saveOnClose();

private:
    std::string userFolder_;
    HistoryTable table_;
    QtHistoryDialogs dialogs_;
    HistorySession session_;
};

}  // namespace zm::app
