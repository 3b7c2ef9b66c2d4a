/*
 * Runs posted jobs one at a time on a single worker thread that owns the store. The constructor
 * starts loop(); post and postFirst queue a job under the mutex and wake the thread; the
 * destructor sets stopping_, drops queued jobs, interrupts the store and joins. The store is
 * opened by the first job that finds none, and again by each later job while opening keeps
 * failing.
 */
#include "app/results/ResultsDatabase.h"

#include "results/SqliteResultsStore.h"
#include "resultsserver/PostgresResultsStore.h"

namespace zm::app {

// thread_ is the last member, so open_, the mutex, the condition and the queue already exist when
// loop() starts on it.
ResultsDatabase::ResultsDatabase(Opener open) : open_(std::move(open)), thread_([this] { loop(); }) {}

ResultsDatabase::~ResultsDatabase() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        jobs_.clear();
        // A statistics query over a million modules must not hold up the
        // program's exit.
        if (store_) store_->interrupt();
    }
    wake_.notify_one();
    thread_.join();
}

void ResultsDatabase::post(Job job) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void ResultsDatabase::postFirst(Job job) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_front(std::move(job));
    }
    wake_.notify_one();
}

void ResultsDatabase::loop() {
    std::string openError;
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        ResultsStore* store = nullptr;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            store = store_.get();
        }
        // A failed open leaves store_ null, so the next job tries again; until one succeeds, each
        // job gets null and the latest reason.
        if (!store) {
            auto opened = open_();
            if (opened) {
                const std::lock_guard<std::mutex> lock(mutex_);
                store_ = std::move(opened).value();
                store = store_.get();
                openError.clear();
            } else {
                openError = opened.error();
            }
        }
        job(store, openError);
    }
}

ResultsDatabase::Opener sqliteOpener(const std::string& path) { return resultsFileOpener(path); }

ResultsDatabase::Opener serverOpener(const std::string& address) {
    return [open = resultsServerOpener(address)]() {
        ServerProblem problem = ServerProblem::None;
        return open(problem);
    };
}

}  // namespace zm::app
