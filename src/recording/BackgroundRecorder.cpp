/*
 * Runs one writer thread that first writes out the keeper's file queue, then takes submitted runs
 * one at a time from a mutex-guarded deque. busy_ and idle_ let waitUntilIdle see when nothing is
 * in flight. The destructor stops the thread before it queues whatever is left.
 */
#include "recording/BackgroundRecorder.h"

#include <cstdio>

namespace zm {

BackgroundRecorder::BackgroundRecorder(std::unique_ptr<RunKeeper> keeper, Report report)
    : keeper_(std::move(keeper)), report_(std::move(report)), thread_([this] { work(); }) {}

BackgroundRecorder::BackgroundRecorder(ResultsRecorder::Opener open, std::string queueFolder, Report report)
    : BackgroundRecorder(std::make_unique<ResultsRecorder>(std::move(open), std::move(queueFolder)), std::move(report)) {}

BackgroundRecorder::~BackgroundRecorder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Joining first ensures the writer no longer uses keeper_ while the leftovers are kept.
    thread_.join();
    // Kept as files: a queue write is quick and needs no database. A run
    // that cannot even be kept so is said on stderr, the last place left
    // while the program closes.
    for (const StoredRun& run : pending_)
        if (const Outcome kept = keeper_->keepForLater(run); !kept)
            std::fprintf(stderr, "zmeter: a measured run could not be kept: %s\n", kept.error().c_str());
}

void BackgroundRecorder::submit(StoredRun run) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(run));
    }
    wake_.notify_all();
}

void BackgroundRecorder::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    // Also returns when stopping, since the runs still pending are then only queued by the
    // destructor.
    idle_.wait(lock, [this] { return !busy_ && (pending_.empty() || stopping_); });
}

void BackgroundRecorder::work() {
    const RecordReport atStart = keeper_->writeQueue();
    // The start-up report is made only when runs were waiting or a problem occurred.
    if (report_ && (atStart.waiting > 0 || !atStart.problem.empty())) report_(atStart);
    std::unique_lock lock(mutex_);
    for (;;) {
        busy_ = false;
        idle_.notify_all();
        wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        if (stopping_) return;
        StoredRun run = std::move(pending_.front());
        pending_.pop_front();
        busy_ = true;
        // The lock is released during the write, so submit never waits for the database.
        lock.unlock();
        const RecordReport report = keeper_->record(run);
        if (report_) report_(report);
        lock.lock();
    }
}

}  // namespace zm
