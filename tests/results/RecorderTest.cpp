#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <memory>

#include "SampleRuns.h"
#include "TempFolder.h"
#include "results/ResultsRecorder.h"
#include "results/RunText.h"
#include "results/SqliteResultsStore.h"

namespace zm {
namespace {

// Opens the database; while `pageLimit` is above 0 the connection may not
// grow the file beyond it, as on a full disk.
ResultsRecorder::Opener sqliteAt(const std::string& path, std::shared_ptr<std::int64_t> pageLimit = nullptr) {
    return [path, pageLimit]() -> Result<std::unique_ptr<ResultsStore>> {
        auto opened = SqliteResultsStore::open(path);
        if (!opened) return Result<std::unique_ptr<ResultsStore>>::failure(opened.error());
        if (pageLimit && *pageLimit > 0) {
            if (Outcome limited = opened.value()->limitPages(*pageLimit); !limited)
                return Result<std::unique_ptr<ResultsStore>>::failure(limited.error());
        }
        return Result<std::unique_ptr<ResultsStore>>(std::unique_ptr<ResultsStore>(std::move(opened).value()));
    };
}

std::size_t modulesIn(const std::string& path) {
    auto store = SqliteResultsStore::open(path);
    return store ? store.value()->listModules({}).value().size() : 0;
}

// How a database is kept from taking runs: `block` does it and gives back
// what undoes it.
struct Blocking {
    const char* name;
    std::function<std::function<void()>(const std::string& database, std::int64_t& pageLimit)> block;
};

// A run whose modules each take pages of their own: too large to slip into
// the room left in the pages a file has.
StoredRun bulkyRun() {
    StoredRun run = test::sampleRun();
    for (StoredModule& m : run.modules) m.serial = *m.serial + std::string(5000, 'x');
    return run;
}

// Two runs recorded while the database is blocked wait in the queue; the
// first write after it is unblocked takes them too.
void expectRunsWaitWhileBlocked(const Blocking& c) {
    test::TempFolder folder;
    const std::string database = folder.file("results.sqlite");
    ASSERT_TRUE(SqliteResultsStore::open(database).ok());
    auto pageLimit = std::make_shared<std::int64_t>(0);
    ResultsRecorder recorder(sqliteAt(database, pageLimit), folder.file("results-queue"));

    const auto unblock = c.block(database, *pageLimit);
    const StoredRun first = bulkyRun(), second = bulkyRun();
    RecordReport report = recorder.record(first);
    EXPECT_FALSE(report.stored) << c.name;
    EXPECT_EQ(report.waiting, 1u) << c.name;
    EXPECT_NE(report.problem.find("waits in"), std::string::npos) << c.name << ": " << report.problem;
    report = recorder.record(second);
    EXPECT_EQ(report.waiting, 2u) << c.name;
    EXPECT_EQ(modulesIn(database), 0u) << c.name << ": nothing of a failed write is kept";
    unblock();

    const StoredRun third = test::sampleRun();
    report = recorder.record(third);
    EXPECT_TRUE(report.stored) << c.name << ": " << report.problem;
    EXPECT_EQ(report.waiting, 0u) << c.name;
    EXPECT_EQ(modulesIn(database), 30u) << c.name;
}

// While the database cannot take a run (locked by another writer, a file
// in the way, a disk that is full), the run waits in the queue; the first
// write that works afterwards takes the queue too.
TEST(ResultsRecorder, RunsWaitInTheQueueUntilTheDatabaseTakesThem) {
    const Blocking cases[] = {
        {"locked by another writer",
         [](const std::string& database, std::int64_t&) -> std::function<void()> {
             sqlite3* other = nullptr;
             sqlite3_open(database.c_str(), &other);
             sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO run_limit SELECT 0,0,'',0,0 WHERE 0;", nullptr, nullptr, nullptr);
             return [other] {
                 sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
                 sqlite3_close(other);
             };
         }},
        {"damaged file in its place",
         [](const std::string& database, std::int64_t&) -> std::function<void()> {
             std::filesystem::rename(database, database + ".good");
             std::ofstream(database) << "not a database";
             return [database] { std::filesystem::rename(database + ".good", database); };
         }},
        {"full disk",
         [](const std::string&, std::int64_t& pageLimit) -> std::function<void()> {
             pageLimit = 1;  // no page beyond those the file has
             return [&pageLimit] { pageLimit = 0; };
         }},
    };
    for (const Blocking& c : cases) expectRunsWaitWhileBlocked(c);
}

// Permissions do not hold back root, so this runs as an ordinary user too
// (tests/CMakeLists.txt).
TEST(ResultsRecorder, ARunWaitsWhileTheDatabaseFileIsReadOnly) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write a read-only file";
    expectRunsWaitWhileBlocked({"read-only file", [](const std::string& database, std::int64_t&) -> std::function<void()> {
                                    std::filesystem::permissions(database, std::filesystem::perms::owner_read |
                                                                               std::filesystem::perms::group_read |
                                                                               std::filesystem::perms::others_read);
                                    return [database] {
                                        std::filesystem::permissions(database, std::filesystem::perms::owner_write,
                                                                     std::filesystem::perm_options::add);
                                    };
                                }});
}

// At the next start the queue is written before anything else; a queued
// run that reached the database already (the program stopped between the
// two) is not written twice, and a damaged queue file is kept and named.
TEST(ResultsRecorder, TheQueueIsWrittenOnceAndADamagedEntryIsKept) {
    test::TempFolder folder;
    const std::string database = folder.file("results.sqlite");
    const std::string queue = folder.file("results-queue");
    const StoredRun stored = test::sampleRun(), waiting = test::sampleRun();
    ASSERT_TRUE(SqliteResultsStore::open(database).value()->store(stored).ok());
    RunQueue runs(queue);
    ASSERT_TRUE(runs.add(stored).ok());
    ASSERT_TRUE(runs.add(waiting).ok());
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
