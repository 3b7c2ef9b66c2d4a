// The writer thread of the window's runs, on real SQLite files in a temp
// folder: nothing handed over is lost when it closes, the queue is written
// at the next start, and a failed write is reported from the thread with
// the runs that wait.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "recording/BackgroundRecorder.h"
#include "results/RunQueue.h"
#include "results/SqliteResultsStore.h"
#include "results/TempFolder.h"

namespace zm {
namespace {

using Folder = test::TempFolder;

StoredRun runWithSerial(const std::string& serial) {
    StoredRun run;
    run.id = newRunId();
    run.startedUtc = "2026-12-13T10:00:00Z";
    run.endedUtc = "2026-12-13T10:01:00Z";
    run.operatorName = "anna";
    StoredModule module;
    module.channel = 1;
    module.serial = serial;
    run.modules.push_back(module);
    return run;
}

std::size_t modulesIn(const std::string& path) {
    auto store = SqliteResultsStore::open(path);
    if (!store) return 0;
    auto listed = store.value()->listModules({});
    return listed ? listed.value().size() : 0;
}

// What the reports said, and on which thread they came.
struct Reports {
    std::mutex mutex;
    std::vector<RecordReport> seen;
    std::vector<std::thread::id> threads;
    BackgroundRecorder::Report sink() {
        return [this](const RecordReport& report) {
            std::lock_guard lock(mutex);
            seen.push_back(report);
            threads.push_back(std::this_thread::get_id());
        };
    }
};

// Closing right after handing runs over: each is in the database or in the
// queue, and the next start writes the queue.
TEST(BackgroundRecorder, ClosingLosesNoRunAndTheNextStartWritesTheQueue) {
    Folder folder;
    const std::string database = folder.file("results.sqlite");
    const std::string queue = folder.file("results-queue");
    constexpr std::size_t kRuns = 8;
    {
        BackgroundRecorder recorder(resultsFileOpener(database), queue, {});
        for (std::size_t i = 0; i < kRuns; ++i) recorder.submit(runWithSerial("S-" + std::to_string(i)));
    }
    EXPECT_EQ(modulesIn(database) + RunQueue(queue).count(), kRuns);

    Reports reports;
    BackgroundRecorder again(resultsFileOpener(database), queue, reports.sink());
    again.waitUntilIdle();
    EXPECT_EQ(modulesIn(database), kRuns);
    EXPECT_EQ(RunQueue(queue).count(), 0u);
}

TEST(BackgroundRecorder, AFailedWriteIsReportedFromTheWriterWithTheRunsWaiting) {
    Folder folder;
    const std::string database = folder.file("results.sqlite");
    { std::ofstream(database) << "someone's notes, not a results database\n"; }
    const std::string queue = folder.file("results-queue");
    Reports reports;
    {
        BackgroundRecorder recorder(resultsFileOpener(database), queue, reports.sink());
        recorder.submit(runWithSerial("A"));
        recorder.waitUntilIdle();
        recorder.submit(runWithSerial("B"));
        recorder.waitUntilIdle();
    }
    ASSERT_EQ(reports.seen.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_FALSE(reports.seen[i].stored);
        EXPECT_EQ(reports.seen[i].waiting, i + 1);
        EXPECT_NE(reports.seen[i].problem.find(database), std::string::npos) << reports.seen[i].problem;
        EXPECT_NE(reports.threads[i], std::this_thread::get_id());
    }
    EXPECT_EQ(RunQueue(queue).count(), 2u);
    std::ifstream kept(database);
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "someone's notes, not a results database\n");
}

// A queue left from before is written at the start, and the start says so
// when it cannot be.
TEST(BackgroundRecorder, TheStartWritesTheQueueOrReportsWhyNot) {
    Folder folder;
    const std::string database = folder.file("results.sqlite");
    const std::string queue = folder.file("results-queue");
    ASSERT_TRUE(RunQueue(queue).add(runWithSerial("Q")));
    { std::ofstream(database) << "not ours\n"; }
    {
        Reports reports;
        BackgroundRecorder recorder(resultsFileOpener(database), queue, reports.sink());
        recorder.waitUntilIdle();
        ASSERT_EQ(reports.seen.size(), 1u);
        EXPECT_EQ(reports.seen[0].waiting, 1u);
        EXPECT_FALSE(reports.seen[0].problem.empty());
    }
    std::filesystem::remove(database);
    Reports reports;
    BackgroundRecorder recorder(resultsFileOpener(database), queue, reports.sink());
    recorder.waitUntilIdle();
    EXPECT_TRUE(reports.seen.empty());  // all written: nothing to say
    EXPECT_EQ(modulesIn(database), 1u);
    EXPECT_EQ(RunQueue(queue).count(), 0u);
}

}  // namespace
}  // namespace zm
