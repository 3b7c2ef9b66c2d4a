/*
 * Runs the history menu operations over a HistoryTable and keeps an optional recovery journal in
 * step with the table's saved flag. A change either appends only the new block to the journal,
 * when the table was already unsaved, or rewrites the journal from the whole table through
 * syncJournal. A successful write to a history file and a deliberate drop both clear the journal.
 * Questions and errors go through HistoryDialogs, and a journal that cannot be written is reported
 * without stopping the operation.
 */
#include "history/HistorySession.h"

#include <filesystem>
#include <system_error>

#include "history/HistoryFile.h"
#include "history/HistorySelection.h"

namespace zm {
namespace {

namespace fs = std::filesystem;

// A second close within the same second must not replace the first file.
std::string freePath(const fs::path& folder, const std::string& name) {
    fs::path path = folder / name;
    const std::string stem = path.stem().string(), extension = path.extension().string();
    // Example: when "a.txt" exists it tries "a (2).txt", then "a (3).txt", until a name is free.
    for (int n = 2; fs::exists(path); ++n) path = folder / (stem + " (" + std::to_string(n) + ")" + extension);
    return path.string();
}

// The table's rows as journal blocks, a new block at every header row.
std::vector<HistoryBlock> tableBlocks(const HistoryTable& table) {
    std::vector<HistoryBlock> blocks;
    if (table.isEmpty()) return blocks;
    for (int r = 1; r < table.rowCount(); ++r) {
        const HistoryRow& row = table.row(r);
        // Each header row opens a new block; the first row opens one too when the table does not
        // start with a header.
        if (blocks.empty() || row.isHeader()) blocks.emplace_back();
        blocks.back().push_back(row.cells);
    }
    return blocks;
}

}  // namespace

std::string autoSaveFileName(const std::tm& localTime) {
    char buf[64];
    std::strftime(buf, sizeof buf, "%d-%m-%Y %H-%M-%S.txt", &localTime);
    return buf;
}

HistorySession::HistorySession(HistoryTable& table, HistoryDialogs& dialogs, NumberFormat nf,
                               std::optional<HistoryJournal> journal)
    : table_(table), dialogs_(dialogs), nf_(nf), journal_(std::move(journal)) {}

int HistorySession::add(ChannelResults& results, const HistoryContext& context) {
    const HistoryBlock block = buildHistoryBlock(results, context, nf_);
    if (block.empty()) return 0;
    const bool wasSaved = table_.isSaved();
    table_.appendBlock(block);
    // A saved table has an empty journal, yet its earlier rows are now unsaved along with the new
    // block, so appending only the block would leave them out.
    if (wasSaved) {
        // The table's saved rows become unsaved with it: the journal takes them all.
        syncJournal();
    } else {
        if (journal_) reportJournalFailure(journal_->append(block));
    }
    // Every row of the block but one is counted: a three-row block reports 2.
    return static_cast<int>(block.size()) - 1;
}

int HistorySession::deleteRows(int popupRow) {
    const int removed = zm::deleteRows(table_, popupRow);
    if (removed > 0) syncJournal();
    return removed;
}

bool HistorySession::newHistory() {
    if (!table_.isSaved()) {
        switch (dialogs_.askSaveHistory()) {
            case SaveAnswer::Cancel:
                return false;
            case SaveAnswer::Yes:
                // A cancelled file dialog or a failed write inside save keeps the table and its
                // journal.
                if (!save()) return false;
                break;
            case SaveAnswer::No:
                break;
        }
    }
    table_.clear();
    clearJournal();
    return true;
}

bool HistorySession::save() {
    // Nothing added since the last save, so no dialog is shown.
    if (table_.isSaved()) return true;
    const auto path = dialogs_.chooseFileToSave();
    return path && writeTo(*path);
}

bool HistorySession::load() {
    const auto path = dialogs_.chooseFileToLoad();
    if (!path) return false;
    // The file is read before the question about unsaved rows, so an unreadable file never clears
    // the table.
    Result<std::vector<HistoryCells>> file = readHistoryFile(*path, nf_);
    if (!file.ok()) {
        dialogs_.showError(file.error());
        return false;
    }
    if (!newHistory()) return false;
    table_.replaceRows(std::move(file.value()));
    // replaceRows leaves the saved flag as it was; the rows now match the file, and newHistory
    // already emptied the journal.
    table_.setSaved(true);
    return true;
}

CloseSaveResult HistorySession::saveOnClose(const std::string& userFolder, const std::tm& localTime) {
    CloseSaveResult result;
    if (table_.isSaved()) return result;
    const fs::path folder = fs::path(userFolder) / kHistoryFolderName;
    std::error_code ec;
    // The error code is ignored so an existing folder is no failure; any other problem shows up as
    // the write failing.
    fs::create_directory(folder, ec);
    result.path = freePath(folder, autoSaveFileName(localTime));
    const Outcome written = writeHistoryFile(table_, result.path);
    if (!written.ok()) {
        // The journal keeps the rows for the next start.
        result.status = CloseSaveResult::Status::Failed;
        result.error = written.error();
        return result;
    }
    table_.setSaved(true);
    clearJournal();
    result.status = CloseSaveResult::Status::Written;
    return result;
}

std::vector<HistoryBlock> HistorySession::recoverableBlocks() const {
    return journal_ ? journal_->pendingBlocks() : std::vector<HistoryBlock>{};
}

void HistorySession::restoreRecovered() {
    const std::vector<HistoryBlock> blocks = recoverableBlocks();
    // Each appendBlock marks the table unsaved, so the rewrite that follows holds every restored
    // row; with no blocks on a saved table it removes the journal instead.
    for (const HistoryBlock& block : blocks) table_.appendBlock(block);
    // Leave only whole blocks behind, so later additions append cleanly.
    syncJournal();
}

void HistorySession::discardRecovered() { clearJournal(); }

bool HistorySession::writeTo(const std::string& path) {
    const Outcome written = writeHistoryFile(table_, path);
    // On a failed write the table stays unsaved and the journal is untouched, so the rows still
    // survive a crash.
    if (!written.ok()) {
        dialogs_.showError(written.error());
        return false;
    }
    table_.setSaved(true);
    clearJournal();
    return true;
}

void HistorySession::syncJournal() {
    if (!journal_) return;
    // A saved table, or one with only its blank row, gives no blocks, and the journal file is then
    // removed rather than written empty.
    const std::vector<HistoryBlock> blocks = table_.isSaved() ? std::vector<HistoryBlock>{} : tableBlocks(table_);
    if (blocks.empty()) {
        clearJournal();
        return;
    }
    reportJournalFailure(journal_->rewrite(blocks));
}

void HistorySession::clearJournal() {
    if (journal_) reportJournalFailure(journal_->clear());
}

void HistorySession::reportJournalFailure(const Outcome& outcome) {
    // Outcome tests false on failure; its error text goes to the operator.
    if (!outcome) dialogs_.showError(outcome.error());
}

}  // namespace zm
