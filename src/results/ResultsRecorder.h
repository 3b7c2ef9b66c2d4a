#pragma once
// Puts each finished run into the results database, or into the queue when
// the database cannot take it, and writes the queue whenever the database
// answers again. Blocking: call it off the user-interface thread.
#include <functional>
#include <memory>
#include <string>

#include "results/ResultsStore.h"
#include "results/RunQueue.h"

namespace zm {

// What became of a run, or of the queue.
struct RecordReport {
    bool stored = false;         // the run is in the database
    std::size_t waiting = 0;     // runs still in the queue
    std::string problem;         // why something is not in the database; empty when all is
};

class ResultsRecorder {
public:
    using Opener = std::function<Result<std::unique_ptr<ResultsStore>>()>;

    // `open` opens the database; it is called again after a failure.
    ResultsRecorder(Opener open, std::string queueFolder);

    // Stores the run (or queues it), then writes what the queue holds.
    RecordReport record(const StoredRun& run);
    // Writes what the queue holds: at the start and after an outage.
    RecordReport writeQueue();

private:
    Outcome storeNow(const StoredRun& run);

    Opener open_;
    std::unique_ptr<ResultsStore> store_;
    RunQueue queue_;
};

}  // namespace zm
