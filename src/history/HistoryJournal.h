#pragma once
// Recovery journal of the history: every block added to the table is also
// appended to a file in the user folder and flushed to the disk before the
// addition returns, so a crash or a power cut loses no measured module. The
// journal is emptied whenever the table's additions are safely in a history
// file or were given up on purpose.
#include <string>
#include <vector>

#include "common/Result.h"
#include "history/HistoryTable.h"

namespace zm {

inline constexpr const char* kJournalFileName = "history.journal";

using HistoryBlock = std::vector<HistoryCells>;

// The journal's place in the user folder.
std::string journalPathIn(const std::string& userFolder);

class HistoryJournal {
public:
    explicit HistoryJournal(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }

    // Appends one block and waits until it is on the disk; fails with the
    // reason when it could not be written.
    Outcome append(const HistoryBlock& block) const;

    // The blocks found, oldest first. A block cut short by a crash in the
    // middle of its write is left out.
    std::vector<HistoryBlock> pendingBlocks() const;

    // Writes exactly these blocks (the table's unsaved additions).
    Outcome rewrite(const std::vector<HistoryBlock>& blocks) const;

    // Removes the journal; succeeds also when there was none.
    Outcome clear() const;

private:
    std::string path_;
};

}  // namespace zm
