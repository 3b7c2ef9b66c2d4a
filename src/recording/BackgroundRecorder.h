#pragma once
// Writes finished runs into the results database on a thread of its own, so
// that no measurement and no window waits for the database. Each run goes
// to a RunKeeper (the bench's database, and the lab's server when there is
// one): stored, or kept in a file queue when the database cannot take it. What became of each write is reported from the
// writer thread; the owner carries it to where it is shown.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "results/ResultsRecorder.h"

namespace zm {

class BackgroundRecorder {
public:
    // Called on the writer thread after each write and after the queue's
    // first write at the start.
    using Report = std::function<void(const RecordReport& report)>;

    // Starts the writer thread, which first writes what the queue holds.
    BackgroundRecorder(std::unique_ptr<RunKeeper> keeper, Report report);
    // The bench's database alone, opened by `open`, runs waiting in `queueFolder`.
    BackgroundRecorder(ResultsRecorder::Opener open, std::string queueFolder, Report report);
    // Lets the write under way finish; runs not yet written go into the file
    // queue (written at the next start), so closing neither loses a run nor
    // waits for a database that does not answer.
    ~BackgroundRecorder();
    BackgroundRecorder(const BackgroundRecorder&) = delete;
    BackgroundRecorder& operator=(const BackgroundRecorder&) = delete;

    // Hands the run over; returns at once.
    void submit(StoredRun run);
    // Blocks until every run handed over has been written or queued and its
    // report made.
    void waitUntilIdle();

private:
    void work();

    std::unique_ptr<RunKeeper> keeper_;  // the writer thread's only, until it ends
    Report report_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<StoredRun> pending_;
    bool busy_ = true;  // until the queue's first write is done
    bool stopping_ = false;
    std::thread thread_;  // last: starts once the rest is in place
};

}  // namespace zm
