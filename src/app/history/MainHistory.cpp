/*
 * Implements the main window's history holder and the Qt dialogs its session asks through.
 * MainHistory owns the table, the dialogs and a session built over both, and gives the session a
 * recovery journal only when a user folder is known. The save on close hands the session the local
 * time. Recovery at start counts the journal's data rows, asks once, then restores or discards
 * them. The free helpers build the restore question and a save dialog that other callers share.
 */
#include "app/history/MainHistory.h"

#include <QFileDialog>
#include <QMessageBox>
#include <algorithm>
#include <ctime>

namespace zm::app {

namespace {

const QString kHistoryFilter = QStringLiteral("History text file (*.txt)");
const QString kHistorySuffix = QStringLiteral("txt");

// An empty user folder gives no journal, so the session keeps no record of unsaved additions.
std::optional<HistoryJournal> journalFor(const std::string& userFolder) {
    if (userFolder.empty()) return std::nullopt;
    return HistoryJournal(journalPathIn(userFolder));
}

// Counts every row of every block except header rows; two blocks that each hold one header and
// three data rows give 6.
int dataRowCount(const std::vector<HistoryBlock>& blocks) {
    int rows = 0;
    for (const HistoryBlock& block : blocks)
        rows += static_cast<int>(std::count_if(block.begin(), block.end(), [](const HistoryCells& cells) {
            // The cells are wrapped in a HistoryRow only to ask isHeader.
            return !HistoryRow{cells, 0}.isHeader();
        }));
    return rows;
}

}  // namespace

// With 1 row this reads "Restore 1 history row that was not saved?"; with 3 rows it reads "Restore
// 3 history rows that were not saved?".
QString restoreQuestion(int rows) {
    return QStringLiteral("Restore %1 history %2 that %3 not saved?")
        .arg(rows)
        .arg(rows == 1 ? QStringLiteral("row") : QStringLiteral("rows"))
        .arg(rows == 1 ? QStringLiteral("was") : QStringLiteral("were"));
}

std::optional<std::string> chooseFileToSave(QWidget* parent, const QString& filter, const QString& suffix) {
    QFileDialog dialog(parent, QString(), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    // A cancelled dialog, or one with no file selected, gives nullopt; a bare name gets the
    // default suffix appended.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst().toStdString();
}

SaveAnswer QtHistoryDialogs::askSaveHistory() {
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(kSaveQuestionCaption),
                    QString::fromLatin1(kSaveQuestion), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    parent_);
    const int answer = box.exec();
    if (answer == QMessageBox::Yes) return SaveAnswer::Yes;
    // Any result other than Yes or No, such as closing the box, counts as Cancel.
    return answer == QMessageBox::No ? SaveAnswer::No : SaveAnswer::Cancel;
}

std::optional<std::string> QtHistoryDialogs::chooseFileToSave() {
    return app::chooseFileToSave(parent_, kHistoryFilter, kHistorySuffix);
}

std::optional<std::string> QtHistoryDialogs::chooseFileToLoad() {
    QFileDialog dialog(parent_, QString(), QString(), kHistoryFilter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Only an existing file can be picked.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(kHistorySuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst().toStdString();
}

void QtHistoryDialogs::showError(const std::string& message) {
    QMessageBox::warning(parent_, QString(), QString::fromStdString(message));
}

bool QtHistoryDialogs::askRestore(int rows) {
    // True only for Yes.
    return QMessageBox::question(parent_, QString::fromLatin1(kRestoreCaption), restoreQuestion(rows),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

MainHistory::MainHistory(QWidget* parent, const NumberFormat& nf, const std::string& userFolder)
    : userFolder_(userFolder), dialogs_(parent), session_(table_, dialogs_, nf, journalFor(userFolder)) {}

CloseSaveResult MainHistory::saveOnClose() {
    // An already saved table, or no user folder, has nothing to write and returns an empty result.
    if (table_.isSaved() || userFolder_.empty()) return {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return session_.saveOnClose(userFolder_, local);
}

int MainHistory::offerRecovery() {
    const int rows = dataRowCount(session_.recoverableBlocks());
    // With no data rows the operator is not asked and the journal is left untouched.
    if (rows == 0) return 0;
    if (!dialogs_.askRestore(rows)) {
        session_.discardRecovered();
        return 0;
    }
    session_.restoreRecovered();
    return rows;
}

}  // namespace zm::app
