#pragma once
// What keeps finished runs: the bench's database alone, or the bench's
// database and the outbox of the lab's server. The writer thread of the
// window talks to either through this. Blocking: call it off the
// user-interface thread.
#include <string>

#include "common/Result.h"
#include "results/StoredRun.h"

namespace zm {

// What became of a run, or of the queue.
struct RecordReport {
    bool stored = false;         // the run is in the database
    std::size_t waiting = 0;     // runs still in the queue
    std::string problem;         // why something is not in the database; empty when all is
};

class RunKeeper {
public:
    virtual ~RunKeeper() = default;
    // Stores the run (or queues it), then writes what the queue holds.
    virtual RecordReport record(const StoredRun& run) = 0;
    // Writes what the queue holds: at the start and after an outage.
    virtual RecordReport writeQueue() = 0;
    // Keeps the run as a file for the next start, without a database: for
    // runs handed over while the program closes.
    virtual Outcome keepForLater(const StoredRun& run) = 0;
};

}  // namespace zm
