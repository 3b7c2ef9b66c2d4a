#include "recording/BackgroundRecorder.h"

namespace zm {

BackgroundRecorder::BackgroundRecorder(ResultsRecorder::Opener open, std::string queueFolder, Report report)
    : recorder_(std::move(open), queueFolder),
      queueFolder_(std::move(queueFolder)),
      report_(std::move(report)),
      thread_([this] { work(); }) {}

BackgroundRecorder::~BackgroundRecorder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    // Kept as files: a queue write is quick and needs no database.
    RunQueue queue(queueFolder_);
    for (const StoredRun& run : pending_) (void)queue.add(run);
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
    idle_.wait(lock, [this] { return !busy_ && (pending_.empty() || stopping_); });
}

void BackgroundRecorder::work() {
    const RecordReport atStart = recorder_.writeQueue();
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
        lock.unlock();
        const RecordReport report = recorder_.record(run);
        if (report_) report_(report);
        lock.lock();
    }
}

}  // namespace zm
