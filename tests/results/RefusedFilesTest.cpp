/*
 * Checks two promises of the SQLite results store. A file that is not one of its databases is
 * refused with its path and a reason, and left byte for byte as it was. A writer process killed
 * without warning leaves only complete runs behind. The first test builds each kind of foreign
 * file, snapshots it, opens it and compares. The second forks a child that stores runs in a loop
 * while the parent polls through its own connection.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "SampleRuns.h"
#include "TempFolder.h"
#include "common/AtomicFile.h"
#include "results/ResultsSchema.h"
#include "results/SqliteResultsStore.h"

namespace zm {
namespace {

// Runs SQL through a bare connection outside the store, so files can be shaped the way another
// program would leave them.
void runSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A file that is not ours in every way is refused with its path and why,
// and not a byte of it changes.
TEST(ResultsFile, OneThatIsNotOursIsRefusedAndKept) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"text", [](const std::string& p) { std::ofstream(p) << "R;Z;dTmax\n1.8;2.6e-3;66\n"; }, "is not a results database"},
        {"another program's database", [](const std::string& p) { runSql(p, "CREATE TABLE invoices (n INTEGER);"); },
         "another program"},
        {"a newer schema",
         [](const std::string& p) {
             // The application id marks the file as a results database, so only the user_version
             // of 99 is left for the store to object to.
             runSql(p, "PRAGMA application_id = " + std::to_string(kResultsApplicationId) + "; PRAGMA user_version = 99;" +
                           "CREATE TABLE run (id INTEGER);");
         },
         "newer version"},
        {"a damaged header",
         [](const std::string& p) {
             ASSERT_TRUE(SqliteResultsStore::open(p).ok());
             std::fstream file(p, std::ios::in | std::ios::out | std::ios::binary);
             // The 31-character literal plus its terminating null makes 32 bytes, overwriting the
             // start of the SQLite header where its format string sits.
             file.write("garbage garbage garbage garbage", 32);
         },
         "is not a results database or is damaged"},
    };
    for (const Case& c : cases) {
        test::TempFolder folder;
        const std::string path = folder.file("results.sqlite");
        c.make(path);
        // Read before opening, so the comparison afterwards shows the refused open wrote nothing.
        const std::string before = readWholeFile(path).text;
        const auto opened = SqliteResultsStore::open(path);
        ASSERT_FALSE(opened.ok()) << c.name;
        EXPECT_NE(opened.error().find(path), std::string::npos) << c.name << ": " << opened.error();
        EXPECT_NE(opened.error().find(c.reason), std::string::npos) << c.name << ": " << opened.error();
        EXPECT_EQ(readWholeFile(path).text, before) << c.name;
    }
}

// A writer killed at any moment leaves whole runs only: each run in the file
// has all ten of its modules.
TEST(ResultsFile, AWriterKilledMidWriteLeavesNoPartialRun) {
    test::TempFolder folder;
    const std::string path = folder.file("results.sqlite");
    ASSERT_TRUE(SqliteResultsStore::open(path).ok());
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    // The child only leaves through _exit, with 2 or 3, on a failure, so the parent can tell a
    // failed writer from a killed one.
    if (writer == 0) {
        auto store = SqliteResultsStore::open(path);
        if (!store) _exit(2);
        for (;;)
            if (!store.value()->store(test::sampleRun())) _exit(3);
    }
    // Let it write some runs, then kill it without warning.
    auto store = SqliteResultsStore::open(path);
    ASSERT_TRUE(store.ok());
    int status = 0;
    // Waits at most 2000 times 5 ms, about ten seconds, for 200 modules, which is twenty runs of
    // ten.
    for (int tries = 0; tries < 2000 && store.value()->listModules({}).value().size() < 200; ++tries) {
        ASSERT_EQ(waitpid(writer, &status, WNOHANG), 0) << "the writer stopped by itself";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(writer, SIGKILL);
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status));
    store = SqliteResultsStore::open(path);
    ASSERT_TRUE(store.ok()) << store.error();
    const auto modules = store.value()->listModules({});
    ASSERT_TRUE(modules.ok());
    ASSERT_GE(modules.value().size(), 200u);
    // Every sample run has ten modules, so a half-written run would break both the total's
    // divisibility by ten and the per-run count below.
    EXPECT_EQ(modules.value().size() % 10, 0u);
    std::map<std::string, int> perRun;
    for (const ModuleListing& m : modules.value()) ++perRun[m.runId];
    for (const auto& [run, count] : perRun) EXPECT_EQ(count, 10) << run;
}

}  // namespace
}  // namespace zm
