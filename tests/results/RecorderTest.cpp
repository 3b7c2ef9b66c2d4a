#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>

#include "SampleRuns.h"
#include "TempFolder.h"
#include "results/ResultsRecorder.h"
#include "results/RunText.h"
#include "results/SqliteResultsStore.h"

namespace zm {
namespace {

ResultsRecorder::Opener sqliteAt(const std::string& path) {
    return [path]() -> Result<std::unique_ptr<ResultsStore>> {
        auto opened = SqliteResultsStore::open(path);
        if (!opened) return Result<std::unique_ptr<ResultsStore>>::failure(opened.error());
        return Result<std::unique_ptr<ResultsStore>>(std::unique_ptr<ResultsStore>(std::move(opened).value()));
    };
}

std::size_t modulesIn(const std::string& path) {
    auto store = SqliteResultsStore::open(path);
    return store ? store.value()->listModules({}).value().size() : 0;
}

// While the database cannot take a run (locked by another writer, a file
// in the way, a folder that cannot be written), the run waits in the queue;
// the first write that works afterwards takes the queue too.
TEST(ResultsRecorder, RunsWaitInTheQueueUntilTheDatabaseTakesThem) {
    struct Case {
        const char* name;
        std::function<std::function<void()>(const std::string& database)> block;  // gives the unblock
    };
    const Case cases[] = {
        {"locked by another writer",
         [](const std::string& database) -> std::function<void()> {
             sqlite3* other = nullptr;
             sqlite3_open(database.c_str(), &other);
             sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO run_limit SELECT 0,0,'',0,0 WHERE 0;", nullptr, nullptr, nullptr);
             return [other] {
                 sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
                 sqlite3_close(other);
             };
         }},
        {"damaged file in its place",
         [](const std::string& database) -> std::function<void()> {
             std::filesystem::rename(database, database + ".good");
             std::ofstream(database) << "not a database";
             return [database] { std::filesystem::rename(database + ".good", database); };
         }},
    };
    for (const Case& c : cases) {
        test::TempFolder folder;
        const std::string database = folder.file("results.sqlite");
        ASSERT_TRUE(SqliteResultsStore::open(database).ok());
        ResultsRecorder recorder(sqliteAt(database), folder.file("results-queue"));

        const auto unblock = c.block(database);
        const StoredRun first = test::sampleRun(), second = test::sampleRun();
        RecordReport report = recorder.record(first);
        EXPECT_FALSE(report.stored) << c.name;
        EXPECT_EQ(report.waiting, 1u) << c.name;
        EXPECT_NE(report.problem.find("waits in"), std::string::npos) << c.name << ": " << report.problem;
        report = recorder.record(second);
        EXPECT_EQ(report.waiting, 2u) << c.name;
        unblock();

        const StoredRun third = test::sampleRun();
        report = recorder.record(third);
        EXPECT_TRUE(report.stored) << c.name << ": " << report.problem;
        EXPECT_EQ(report.waiting, 0u) << c.name;
        EXPECT_EQ(modulesIn(database), 30u) << c.name;
    }
}

// At the next start the queue is written before anything else; a queued
// run that reached the database already (the program stopped between the
// two) is not written twice, and a damaged queue file is kept and named.
TEST(ResultsRecorder, TheQueueIsWrittenOnceAndADamagedEntryIsKept) {
    test::TempFolder folder;
    const std::string database = folder.file("results.sqlite");
    const std::string queue = folder.file("results-queue");
    const StoredRun stored = test::sampleRun(), waiting = test::sampleRun();
    ASSERT_TRUE(SqliteResultsStore::open(database).value()->store(stored).ok);
    RunQueue runs(queue);
    ASSERT_TRUE(runs.add(stored).ok);
    ASSERT_TRUE(runs.add(waiting).ok);
    std::ofstream(queue + "/0000.run") << "format=zmeter-run 1\nid=0000\nmodule=1\n";

    ResultsRecorder recorder(sqliteAt(database), queue);
    const RecordReport report = recorder.writeQueue();
    EXPECT_EQ(report.waiting, 1u);
    EXPECT_NE(report.problem.find("0000.run"), std::string::npos) << report.problem;
    EXPECT_EQ(modulesIn(database), 20u);
}

TEST(RunText, DamagedTextIsRefusedWithTheLine) {
    const std::string good = runToText(test::sampleRun());
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"cut short", good.substr(0, good.size() / 2)},
        {"not a run", "hello\n"},
        {"a bad number", "format=zmeter-run 1\ncurrent=fifty\nend=1\n"},
        {"an unknown field", "format=zmeter-run 1\nvoltage=3\nend=1\n"},
        {"a bad escape", "format=zmeter-run 1\nhost=a%G1\nend=1\n"},
        {"a module field before any module", "format=zmeter-run 1\nm.r=1.5\nend=1\n"},
    };
    for (const Case& c : cases) EXPECT_FALSE(runFromText(c.text).ok()) << c.name;
}

}  // namespace
}  // namespace zm
