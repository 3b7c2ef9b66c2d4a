#pragma once
// Runs waiting for the results database, one file each in a folder of the
// user folder. A run is queued when the database cannot take it (a locked,
// read-only or full file) and written from here later, so nothing measured
// is lost and no measurement waits for the database.
#include <string>
#include <vector>

#include "common/Result.h"
#include "results/StoredRun.h"

namespace zm {

struct QueuedRun {
    std::string path;
    Result<StoredRun> run;  // or why the file cannot be read
};

class RunQueue {
public:
    explicit RunQueue(std::string folder);

    // Keeps the run in a file of its own (crash-safe); the folder is made
    // when missing.
    Outcome add(const StoredRun& run);
    // Every queued run, oldest first.
    std::vector<QueuedRun> waiting() const;
    std::size_t count() const;
    // Removes a queued run's file once the database holds the run.
    Outcome remove(const QueuedRun& queued);

    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};

}  // namespace zm
