// Benches in processes of their own, storing at once into one server.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "SharedServer.h"
#include "results/RunQueue.h"
#include "results/TempFolder.h"
#include "resultsserver/PostgresResultsStore.h"

extern char** environ;

namespace zm {
namespace {

using Clock = std::chrono::steady_clock;

// Generous: a loaded machine is slow, never this slow.
constexpr auto kPatience = std::chrono::minutes(8);

pid_t startWriter(const std::vector<std::string>& arguments) {
    const char* writer = std::getenv("ZM_TEST_WRITER");
    EXPECT_NE(writer, nullptr) << "ZM_TEST_WRITER names the writer program";
    if (!writer) return -1;
    std::vector<std::string> all{writer};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, writer, nullptr, nullptr, argv.data(), environ), 0);
    return pid;
}

// How the writer ended: its exit code, or 128 + the signal that ended it.
// Fails the test when it did not end within the patience.
int endOf(pid_t pid) {
    if (pid <= 0) {
        ADD_FAILURE() << "the writer did not start";
        return -1;
    }
    const auto deadline = Clock::now() + kPatience;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "a writer did not finish in time";
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Census {
    std::size_t modules = 0;
    std::map<std::string, std::size_t> runsPerBench;
    std::map<std::string, std::size_t> timesEachRun;
};

Census censusOf(const std::string& address) {
    Census census;
    ServerProblem problem;
    auto store = PostgresResultsStore::open(address, problem);
    EXPECT_TRUE(store.ok()) << store.error();
    if (!store) return census;
    const auto rows = store.value()->rowsOf({"SELECT uuid, host FROM run", {}});
    EXPECT_TRUE(rows.ok()) << rows.error();
    for (const SqlRow& row : rows.value()) {
        ++census.runsPerBench[*row[1]];
        ++census.timesEachRun[*row[0]];
    }
    census.modules = store.value()->listModules({}).value().size();
    return census;
}

std::size_t runsInOutbox(const test::TempFolder& bench) { return RunQueue(bench.file("server-outbox")).count(); }

TEST(LabWriters, FourBenchesStoringAtOnceEachRunArrivesOnce) {
    ZM_REQUIRE_SERVER(server);
    const std::string address = server->newDatabase();
    constexpr int kRuns = 500;
    std::vector<std::unique_ptr<test::TempFolder>> benches;
    std::vector<pid_t> writers;
    for (int b = 0; b < 4; ++b) {
        benches.push_back(std::make_unique<test::TempFolder>());
        writers.push_back(startWriter({benches.back()->file(""), address, "bench-" + std::to_string(b), std::to_string(kRuns)}));
    }
    for (const pid_t pid : writers) EXPECT_EQ(endOf(pid), 0);

    Census census = censusOf(address);
    EXPECT_EQ(census.timesEachRun.size(), 4u * kRuns);
    for (const auto& [run, times] : census.timesEachRun) ASSERT_EQ(times, 1u) << run;
    for (int b = 0; b < 4; ++b) EXPECT_EQ(census.runsPerBench["bench-" + std::to_string(b)], std::size_t{kRuns});
    EXPECT_EQ(census.modules, 4u * kRuns * 10u);
    for (const auto& bench : benches) EXPECT_EQ(runsInOutbox(*bench), 0u);
}

// The server goes away while two benches store; they keep every run and
// send it when the server is back.
TEST(LabWriters, AServerStoppedWhileBenchesStoreMissesNothingAndDoublesNothing) {
    ZM_REQUIRE_SERVER(server);
    const std::string address = server->newDatabase();
    ASSERT_EQ(server->stop(), "");
    constexpr int kRuns = 100;
    test::TempFolder benchA, benchB;
    const pid_t a = startWriter({benchA.file(""), address, "bench-a", std::to_string(kRuns)});
    const pid_t b = startWriter({benchB.file(""), address, "bench-b", std::to_string(kRuns)});

    // Every run is kept on its bench while the server is away.
    const auto deadline = Clock::now() + kPatience;
    while (runsInOutbox(benchA) < kRuns || runsInOutbox(benchB) < kRuns) {
        ASSERT_LT(Clock::now(), deadline) << "the benches did not keep their runs: " << runsInOutbox(benchA) << ", "
                                          << runsInOutbox(benchB);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(server->start(), "");
    EXPECT_EQ(endOf(a), 0);
    EXPECT_EQ(endOf(b), 0);

    Census census = censusOf(address);
    EXPECT_EQ(census.timesEachRun.size(), 2u * kRuns);
    for (const auto& [run, times] : census.timesEachRun) ASSERT_EQ(times, 1u) << run;
    EXPECT_EQ(census.runsPerBench["bench-a"], std::size_t{kRuns});
    EXPECT_EQ(census.runsPerBench["bench-b"], std::size_t{kRuns});
}

// A bench killed between keeping a run and the server's acknowledgement
// sends it at its next start, and the server holds it once.
TEST(LabWriters, ARunOfAKilledBenchArrivesOnceAfterTheRestart) {
    ZM_REQUIRE_SERVER(server);
    struct Case {
        const char* mode;
        std::size_t onServerAfterTheKill;
    };
    const Case cases[] = {{"die-after-local", 2}, {"die-after-server", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string address = server->newDatabase();
        test::TempFolder bench;
        // Two runs sent in a first life; then a third is kept and the bench killed.
        ASSERT_EQ(endOf(startWriter({bench.file(""), address, "bench-k", "2"})), 0);
        ASSERT_EQ(endOf(startWriter({bench.file(""), address, "bench-k", "1", c.mode})), 128 + SIGKILL);
        EXPECT_EQ(censusOf(address).timesEachRun.size(), c.onServerAfterTheKill);
        EXPECT_EQ(runsInOutbox(bench), 1u);

        ASSERT_EQ(endOf(startWriter({bench.file(""), address, "bench-k", "0"})), 0);
        Census census = censusOf(address);
        EXPECT_EQ(census.timesEachRun.size(), 3u);
        for (const auto& [run, times] : census.timesEachRun) EXPECT_EQ(times, 1u) << run;
        EXPECT_EQ(census.modules, 30u);
        EXPECT_EQ(runsInOutbox(bench), 0u);
    }
}

}  // namespace
}  // namespace zm
