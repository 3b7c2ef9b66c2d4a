/*
 * Keeps runs that wait for the database as text files named "<id>.run" in one folder. add writes a
 * run's text with writeFileAtomically. waiting reads every file back, oldest first, and remove
 * deletes one file once the caller has stored its run. count only counts the files. Because the
 * path comes from the id, queuing the same id twice overwrites one file and does not make two.
 */
#include "results/RunQueue.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "common/AtomicFile.h"
#include "results/RunText.h"

namespace zm {

namespace {

constexpr const char* kSuffix = ".run";

// A run's file is named by its id; an id that is not a plain UUID never
// becomes part of a path.
bool isPlainId(const std::string& id) {
    // Allows 1 to 64 characters, each a hex digit or '-'. With no '/' or '.', the file name always
    // stays inside the folder.
    return !id.empty() && id.size() <= 64 &&
           std::all_of(id.begin(), id.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == '-'; });
}

}  // namespace

RunQueue::RunQueue(std::string folder) : folder_(std::move(folder)) {}

Outcome RunQueue::add(const StoredRun& run) {
    if (!isPlainId(run.id)) return Outcome::failure("The run has no valid id and cannot be queued");
    std::error_code error;
    // create_directories reports no error when the folder already exists.
    std::filesystem::create_directories(folder_, error);
    if (error) return Outcome::failure("The queue folder " + folder_ + " cannot be made: " + error.message());
    const Outcome written = writeFileAtomically(folder_ + "/" + run.id + kSuffix, runToText(run));
    if (!written) return Outcome::failure("The run could not be queued in " + folder_ + ": " + written.error());
    return written;
}

std::vector<QueuedRun> RunQueue::waiting() const {
    struct Entry {
        std::filesystem::file_time_type time;
        std::string path;
    };
    std::vector<Entry> entries;
    std::error_code error;
    // If the folder cannot be opened, the error is set and the loop runs zero times, so the result
    // is an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        if (entry.path().extension() != kSuffix || !entry.is_regular_file(error)) continue;
        entries.push_back({entry.last_write_time(error), entry.path().string()});
    }
    // Sorts by modification time, and by path when times are equal, so the order is stable across
    // calls.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.time != b.time ? a.time < b.time : a.path < b.path;
    });
    std::vector<QueuedRun> runs;
    for (const Entry& e : entries) {
        // A file that cannot be read or parsed is still returned, with its path and an error. The
        // caller can then report it; nothing here deletes it.
        const FileText file = readWholeFile(e.path);
        if (file.status != FileText::Status::Ok) {
            runs.push_back({e.path, Result<StoredRun>::failure(e.path + ": " + (file.error.empty() ? "gone" : file.error))});
            continue;
        }
        Result<StoredRun> run = runFromText(file.text);
        if (!run) run = Result<StoredRun>::failure(e.path + ", " + run.error());
        runs.push_back({e.path, std::move(run)});
    }
    return runs;
}

// Counts by suffix alone, without reading, parsing or the regular-file check that waiting makes.
std::size_t RunQueue::count() const {
    std::size_t n = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error))
        if (entry.path().extension() == kSuffix) ++n;
    return n;
}

Outcome RunQueue::remove(const QueuedRun& queued) {
    std::error_code error;
    // Removing a path that no longer exists gives no error, so a file already gone counts as
    // removed.
    std::filesystem::remove(queued.path, error);
    if (error) return Outcome::failure("The queued run " + queued.path + " could not be removed: " + error.message());
    return Outcome::success();
}

}  // namespace zm
