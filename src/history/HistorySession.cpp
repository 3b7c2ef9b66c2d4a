#include "history/HistorySession.h"

#include <filesystem>
#include <system_error>

#include "history/HistoryFile.h"

namespace zm {
namespace {

namespace fs = std::filesystem;

// A second close within the same second must not replace the first file.
std::string freePath(const fs::path& folder, const std::string& name) {
    fs::path path = folder / name;
    const std::string stem = path.stem().string(), extension = path.extension().string();
    for (int n = 2; fs::exists(path); ++n) path = folder / (stem + " (" + std::to_string(n) + ")" + extension);
    return path.string();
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
    table_.appendBlock(block);
    std::string error;
    if (journal_ && !journal_->append(block, &error)) dialogs_.showError(error);
    return static_cast<int>(block.size()) - 1;
}

bool HistorySession::newHistory() {
    if (!table_.isSaved()) {
        switch (dialogs_.askSaveHistory()) {
            case SaveAnswer::Cancel:
                return false;
            case SaveAnswer::Yes:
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
    if (table_.isSaved()) return true;
    const auto path = dialogs_.chooseFileToSave();
    return path && writeTo(*path);
}

bool HistorySession::load() {
    const auto path = dialogs_.chooseFileToLoad();
    if (!path) return false;
    HistoryFileRows file = readHistoryFile(*path, nf_);
    if (!file.ok) {
        dialogs_.showError(file.error);
        return false;
    }
    if (!newHistory()) return false;
    table_.replaceRows(std::move(file.rows));
    table_.setSaved(true);
    return true;
}

CloseSaveResult HistorySession::saveOnClose(const std::string& userFolder, const std::tm& localTime) {
    CloseSaveResult result;
    if (table_.isSaved()) return result;
    const fs::path folder = fs::path(userFolder) / kHistoryFolderName;
    std::error_code ec;
    fs::create_directory(folder, ec);
    result.path = freePath(folder, autoSaveFileName(localTime));
    const HistoryFileResult written = writeHistoryFile(table_, result.path);
    if (!written.ok) {
        // The journal keeps the rows for the next start.
        result.status = CloseSaveResult::Status::Failed;
        result.error = written.error;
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
    for (const HistoryBlock& block : blocks) table_.appendBlock(block);
    // Leave only whole blocks behind, so later additions append cleanly.
    std::string error;
    if (journal_ && !journal_->rewrite(blocks, &error)) dialogs_.showError(error);
}

void HistorySession::discardRecovered() { clearJournal(); }

bool HistorySession::writeTo(const std::string& path) {
    const HistoryFileResult written = writeHistoryFile(table_, path);
    if (!written.ok) {
        dialogs_.showError(written.error);
        return false;
    }
    table_.setSaved(true);
    clearJournal();
    return true;
}

void HistorySession::clearJournal() {
    std::string error;
    if (journal_ && !journal_->clear(&error)) dialogs_.showError(error);
}

}  // namespace zm
