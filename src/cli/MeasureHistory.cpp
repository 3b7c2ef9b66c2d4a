#include "cli/MeasureHistory.h"

#include <filesystem>
#include <system_error>

#include "history/HistorySession.h"

namespace zm::cli {
namespace {

// The history session's questions answered by the command line: the one
// file named there, for reading and for writing.
class FileDialogs final : public HistoryDialogs {
public:
    explicit FileDialogs(std::string path) : path_(std::move(path)) {}

    // Only asked about unsaved rows, which a fresh table does not hold;
    // Cancel would keep everything as it is.
    SaveAnswer askSaveHistory() override { return SaveAnswer::Cancel; }
    std::optional<std::string> chooseFileToSave() override { return path_; }
    std::optional<std::string> chooseFileToLoad() override { return path_; }
    void showError(const std::string& message) override {
        if (!errors_.empty()) errors_ += "; ";
        errors_ += message;
    }
    const std::string& errors() const { return errors_; }

private:
    std::string path_;
    std::string errors_;
};

HistoryAppend failure(const FileDialogs& dialogs, const std::string& fallback) {
    return {false, 0, dialogs.errors().empty() ? fallback : dialogs.errors()};
}

}  // namespace

HistoryAppend appendRunToHistory(const std::string& path, ChannelResults& results, const HistoryContext& context) {
    HistoryTable table;
    FileDialogs dialogs(path);
    HistorySession session(table, dialogs, NumberFormat::invariant());

    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    if (ec) return {false, 0, "Cannot reach the history file " + path + ": " + ec.message()};
    if (exists && !session.load()) return failure(dialogs, "Cannot load the history file " + path);

    const int added = session.add(results, context);
    if (added == 0) return {true, 0, {}};
    if (!session.save()) return failure(dialogs, "Cannot write the history file " + path);
    return {true, added, {}};
}

}  // namespace zm::cli
