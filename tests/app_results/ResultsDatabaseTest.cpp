// The database thread of the Results window: jobs run off the caller's
// thread in order, the rows on screen first, and closing interrupts a
// query that would otherwise hold up the program's exit.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

#include "app/results/ResultsDatabase.h"

namespace zm::app {
namespace {

// A store whose listing runs until it is interrupted.
class EndlessStore : public ResultsStore {
public:
    // Keeps a reference to the promise, so the promise has to outlive the store.
    explicit EndlessStore(std::promise<void>& started) : started_(started) {}
    // The flag is set under the same mutex that the waiter's predicate reads. A notify that comes
    // before the wait therefore cannot be lost.
    void interrupt() override {
        const std::lock_guard<std::mutex> lock(mutex_);
        interrupted_ = true;
        wake_.notify_all();
    }
    // The promise can be satisfied only once, so each store expects a single listing.
    Result<std::vector<ModuleListing>> listModules(const ModuleFilter&) override {
        started_.set_value();
        std::unique_lock<std::mutex> lock(mutex_);
        // Blocks until interrupt() runs, then reports "interrupted" as a failure.
        wake_.wait(lock, [this] { return interrupted_; });
        return Result<std::vector<ModuleListing>>::failure("interrupted");
    }
    // The other queries are never called here; they return empty answers, or a failure for writes.
    Outcome store(const StoredRun&) override { return Outcome::failure("read only"); }
    Result<std::map<std::string, std::vector<LimitInForce>>> limitsOfRuns(const ModuleFilter&) override { return {{}}; }
    Result<std::vector<ModuleAggregate>> aggregateModules(const ModuleFilter&, StatisticsGroup) override {
        return std::vector<ModuleAggregate>{};
    }
    Result<std::optional<StoredRun>> findRun(const std::string&) override { return std::optional<StoredRun>(); }
    Result<std::vector<ModuleKey>> moduleKeys(const ModuleFilter&) override { return std::vector<ModuleKey>{}; }
    Result<std::vector<ModuleListing>> modulesWithKeys(const std::vector<ModuleKey>&) override {
        return std::vector<ModuleListing>{};
    }
    Result<std::vector<TrendPoint>> trendOf(const ModuleFilter&, const std::string&) override { return std::vector<TrendPoint>{}; }
    Result<std::vector<LimitInForce>> distinctLimits(const ModuleFilter&, const std::string&, int) override {
        return std::vector<LimitInForce>{};
    }

private:
    std::promise<void>& started_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool interrupted_ = false;
};

TEST(ResultsDatabase, ClosingInterruptsTheRunningQuery) {
    std::promise<void> started;
    std::promise<std::string> answer;
    {
        ResultsDatabase database([&started]() -> Result<std::unique_ptr<ResultsStore>> {
            return std::unique_ptr<ResultsStore>(std::make_unique<EndlessStore>(started));
        });
        // The job hands the listing's error text to the test thread.
        database.post([&answer](ResultsStore* store, const std::string&) {
            answer.set_value(store->listModules({}).error());
        });
        // Waiting here ensures the listing is already running on the database thread when the
        // scope closes.
        started.get_future().wait();
        // Leaving the scope closes the database; without the interruption
        // it would wait for the listing for ever.
    }
    EXPECT_EQ(answer.get_future().get(), "interrupted");
}

TEST(ResultsDatabase, JobsRunInOrderTheScreensFirstAndOffTheCallersThread) {
    std::promise<void> taken, release, done;
    // Shared so that the job, captured by reference, can wait on it while the promise stays with
    // the test.
    std::shared_future<void> released = release.get_future().share();
    std::vector<std::string> order;
    std::mutex orderMutex;
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id ranOn;
    {
        // The opener always fails, so every job gets a null store together with the reason "no
        // database here".
        ResultsDatabase database(
            []() -> Result<std::unique_ptr<ResultsStore>> { return Result<std::unique_ptr<ResultsStore>>::failure("no database here"); });
        // Each job records its name and, when it has no store, the reason. It also records the
        // thread it ran on.
        auto note = [&](std::string name) {
            return [&, name](ResultsStore* store, const std::string& why) {
                const std::lock_guard<std::mutex> lock(orderMutex);
                order.push_back(name + (store ? "" : ": " + why));
                ranOn = std::this_thread::get_id();
            };
        };
        // A search is running; the rest queue behind it, the screen's rows
        // ahead of the others.
        database.post([&](ResultsStore*, const std::string&) {
            taken.set_value();
            released.wait();
        });
        // Without this wait, the jobs below could be taken before the blocking job and the order
        // would not be tested.
        taken.get_future().wait();
        database.post(note("chart"));
        database.post(note("statistics"));
        // Posted last, but placed ahead of "chart" and "statistics".
        database.postFirst(note("rows"));
        // Runs after every job before it, so once done is set, all three notes have been recorded.
        database.post([&](ResultsStore*, const std::string&) { done.set_value(); });
        release.set_value();
        done.get_future().wait();
    }
    const std::vector<std::string> expected = {"rows: no database here", "chart: no database here",
                                               "statistics: no database here"};
    EXPECT_EQ(order, expected);
    EXPECT_NE(ranOn, caller);
}

}  // namespace
}  // namespace zm::app
