#include "history/HistoryJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "common/AtomicFile.h"
#include "history/HistoryFile.h"

namespace zm {
namespace {

// Open and close a block. Row lines always hold TABs, so neither can be a row.
constexpr std::string_view kBlockBegin = "++\n";
constexpr std::string_view kBlockEnd = "--\n";

std::string blockText(const HistoryBlock& block) {
    std::string text(kBlockBegin);
    for (const HistoryCells& cells : block) text += historyFileLine(cells);
    text += kBlockEnd;
    return text;
}

// The failure with the system's reason (errno).
Outcome systemFailure(const std::string& what) { return Outcome::failure(what + ": " + std::strerror(errno)); }

// A write cut short by a crash leaves a partial last line; start the next
// block on a line of its own so the partial line cannot merge into it.
bool endsWithPartialLine(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size == 0) return false;
    char last = '\n';
    return ::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n';
}

// Makes the journal's own directory entry durable once it first appears.
void syncFolder(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string journalPathIn(const std::string& userFolder) {
    return (std::filesystem::path(userFolder) / kJournalFileName).string();
}

Outcome HistoryJournal::append(const HistoryBlock& block) const {
    if (block.empty()) return Outcome::success();
    const bool existed = ::access(path_.c_str(), F_OK) == 0;
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return systemFailure("Cannot open the history journal " + path_);
    std::string text = endsWithPartialLine(fd) ? "\n" : "";
    text += blockText(block);
    const Outcome written = writeAll(fd, text) && ::fsync(fd) == 0
                                ? Outcome::success()
                                : systemFailure("Cannot write the history journal " + path_);
    ::close(fd);
    if (written && !existed) syncFolder(path_);
    return written;
}

std::vector<HistoryBlock> HistoryJournal::pendingBlocks() const {
    std::vector<HistoryBlock> blocks;
    const FileText file = readWholeFile(path_);
    if (file.status != FileText::Status::Ok) return blocks;
    const std::string_view text = file.text;
    HistoryBlock current;
    bool inBlock = false;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) break;  // torn last line
        const std::string_view line = text.substr(start, end + 1 - start);
        start = end + 1;
        if (line == kBlockBegin) {
            current.clear();  // a block begun before it and never closed is dropped
            inBlock = true;
        } else if (line == kBlockEnd) {
            if (inBlock && !current.empty()) blocks.push_back(std::move(current));
            current.clear();
            inBlock = false;
        } else if (inBlock && line.find('\t') != std::string_view::npos) {
            current.push_back(splitHistoryText(line).front());
        } else {
            current.clear();  // damaged: drop what the block had so far
            inBlock = false;
        }
    }
    return blocks;
}

Outcome HistoryJournal::rewrite(const std::vector<HistoryBlock>& blocks) const {
    std::string text;
    for (const HistoryBlock& block : blocks) text += blockText(block);
    const Outcome outcome = writeFileAtomically(path_, text);
    if (!outcome) return Outcome::failure("Cannot write the history journal " + path_ + ": " + outcome.error());
    return Outcome::success();
}

Outcome HistoryJournal::clear() const {
    if (::unlink(path_.c_str()) == 0 || errno == ENOENT) return Outcome::success();
    return systemFailure("Cannot remove the history journal " + path_);
}

}  // namespace zm
