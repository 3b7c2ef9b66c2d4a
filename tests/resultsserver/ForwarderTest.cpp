/*
 * These tests cover forwarding results to a Postgres server. Runs passed to ResultsForwarder::keep
 * wait in a file outbox, and sendWaiting opens the server through an opener and reports how many
 * were sent and how many still wait, along with the problem met. MovableServer supplies that
 * opener, so a test can start at an address where nothing listens and later point it at a fresh
 * database. BackgroundForwarder repeats the sending on its own under a clock and a back-off, and
 * LabRecorder stores each run in the bench's SQLite database as well as forwarding it. Tests
 * marked ZM_REQUIRE_SERVER need a shared server.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "SharedServer.h"
#include "common/Clock.h"
#include "results/SampleRuns.h"
#include "results/TempFolder.h"
#include "results/RunQueue.h"
#include "results/SqliteResultsStore.h"
#include "resultsserver/BackgroundForwarder.h"
#include "resultsserver/LabRecorder.h"
#include "resultsserver/PostgresResultsStore.h"
#include "resultsserver/PostgresSchema.h"

namespace zm {
namespace {

using test::sampleRun;

// Where the forwarder's server is; a test moves it to bring the server
// "back".
class MovableServer {
public:
    explicit MovableServer(std::string address) : address_(std::move(address)) {}
    void moveTo(std::string address) {
        std::lock_guard lock(mutex_);
        address_ = std::move(address);
    }
    // The lambda captures this, so the MovableServer must outlive any forwarder holding the
    // opener. Each test declares it before the forwarder for that reason.
    ResultsForwarder::ServerOpener opener() {
        return [this](ServerProblem& problem) -> Result<std::unique_ptr<ResultsStore>> {
            std::string address;
            {
                // The address is copied under the lock because moveTo runs on the test thread
                // while a BackgroundForwarder may call the opener from its own thread.
                std::lock_guard lock(mutex_);
                address = address_;
            }
            auto opened = PostgresResultsStore::open(address, problem);
            // The Postgres store's failure or pointer is turned into the ResultsStore result the
            // opener must return.
            if (!opened) return Result<std::unique_ptr<ResultsStore>>::failure(opened.error());
            return Result<std::unique_ptr<ResultsStore>>(std::unique_ptr<ResultsStore>(std::move(opened).value()));
        };
    }

private:
    std::mutex mutex_;
    std::string address_;
};

// Loopback port 1, where the tests expect the connection to be refused (ServerProblem::Refused).
constexpr const char* kNobodyListens = "postgresql://zm@127.0.0.1:1/zmeter";

// Counts the modules the server holds at the address. If opening fails, the expectation fails and
// the count is 0.
std::size_t modulesOn(const std::string& address) {
    ServerProblem problem;
    auto store = PostgresResultsStore::open(address, problem);
    EXPECT_TRUE(store.ok()) << store.error();
    return store ? store.value()->listModules({}).value().size() : 0;
}

TEST(ResultsForwarder, RunsWaitWhileTheServerIsAwayAndArriveOnceWhenItAnswers) {
    ZM_REQUIRE_SERVER(server);
    test::TempFolder folder;
    MovableServer where(kNobodyListens);
    ResultsForwarder forwarder(where.opener(), folder.file("server-outbox"));
    std::vector<StoredRun> runs{sampleRun(), sampleRun(), sampleRun()};
    for (const StoredRun& run : runs) ASSERT_TRUE(forwarder.keep(run).ok());

    const ForwardStatus away = forwarder.sendWaiting();
    EXPECT_EQ(away.sent, 0u);
    EXPECT_EQ(away.waiting, 3u);
    EXPECT_EQ(away.problem, ServerProblem::Refused);
    EXPECT_EQ(waitingCaption(forwarder.status()), "Results: 3 waiting for server");
    // rfind with position 0 checks that the reason begins with "refused: ".
    EXPECT_EQ(waitingReason(forwarder.status()).rfind("refused: ", 0), 0u) << waitingReason(forwarder.status());

    const std::string address = server->newDatabase();
    where.moveTo(address);
    const ForwardStatus back = forwarder.sendWaiting();
    EXPECT_EQ(back.sent, 3u);
    EXPECT_EQ(back.waiting, 0u);
    EXPECT_EQ(back.problem, ServerProblem::None);
    EXPECT_EQ(waitingCaption(forwarder.status()), "");
    // Three runs of ten modules each.
    EXPECT_EQ(modulesOn(address), 30u);

    // Sent again (an acknowledgement lost): kept once.
    ASSERT_TRUE(forwarder.keep(runs[1]).ok());
    // The resent run counts as sent, yet the server still holds 30 modules, so a run arriving
    // twice is stored once.
    EXPECT_EQ(forwarder.sendWaiting().sent, 1u);
    EXPECT_EQ(modulesOn(address), 30u);
}

// A run the server cannot hold (a serial that is not UTF-8, which the
// bench's file keeps as bytes) stays in the outbox, named, and does not hold
// up the runs behind it.
TEST(ResultsForwarder, ARunTheServerRefusesDoesNotHoldUpTheOthers) {
    ZM_REQUIRE_SERVER(server);
    test::TempFolder folder;
    const std::string address = server->newDatabase();
    MovableServer where(address);
    ResultsForwarder forwarder(where.opener(), folder.file("server-outbox"));
    StoredRun refused = sampleRun();
    // The length 4 is given explicitly so that both non-ASCII bytes are kept in the serial.
    refused.modules[0].serial = std::string("TB\xff\xfe", 4);
    const StoredRun first = sampleRun(), last = sampleRun();
    for (const StoredRun& run : {first, refused, last}) ASSERT_TRUE(forwarder.keep(run).ok());

    const ForwardStatus status = forwarder.sendWaiting();
    EXPECT_EQ(status.sent, 2u);
    EXPECT_EQ(status.waiting, 1u);
    EXPECT_EQ(status.problem, ServerProblem::Other);
    EXPECT_NE(status.message.find("UTF8"), std::string::npos) << status.message;
    // Only the first and last runs arrive: 2 × 10 modules.
    EXPECT_EQ(modulesOn(address), 20u);
    // A RunQueue opened on the same outbox path shows which run stayed behind.
    const auto left = RunQueue(folder.file("server-outbox")).waiting();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].run.value().id, refused.id);
}

// Whatever keeps the server from taking runs, they stay on the bench,
// named by its reason, for the next start.
TEST(ResultsForwarder, RunsTheServerWillNotTakeStayForTheNextStartWithTheReason) {
    ZM_REQUIRE_SERVER(server);
    const std::string tooNew = server->newDatabase();
    {
        ServerProblem problem;
        // Opening once creates the schema; the SQL then marks it one version newer than this
        // program knows. The database name is the part of the address after its last '/'.
        ASSERT_TRUE(PostgresResultsStore::open(tooNew, problem).ok());
        ASSERT_TRUE(server->sql(tooNew.substr(tooNew.rfind('/') + 1),
                                "UPDATE zmeter_schema SET version = " + std::to_string(currentPostgresSchemaVersion() + 1)));
    }
    struct Case {
        const char* name;
        std::string address;
        ServerProblem problem;
    };
    const Case cases[] = {
        {"nothing listens", kNobodyListens, ServerProblem::Refused},
        {"no password", server->uri("postgres", test::kCheckedRole, "passfile=/nonexistent"), ServerProblem::AuthenticationFailed},
        {"schema too new", tooNew, ServerProblem::SchemaTooNew},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case gives each case an empty outbox.
        test::TempFolder folder;
        {
            MovableServer where(c.address);
            ResultsForwarder forwarder(where.opener(), folder.file("server-outbox"));
            ASSERT_TRUE(forwarder.keep(sampleRun()).ok());
            ASSERT_TRUE(forwarder.keep(sampleRun()).ok());
            const ForwardStatus status = forwarder.sendWaiting();
            EXPECT_EQ(status.problem, c.problem) << status.message;
            EXPECT_EQ(status.waiting, 2u);
            EXPECT_EQ(waitingReason(status).rfind(serverProblemCaption(c.problem), 0), 0u) << waitingReason(status);
            EXPECT_NE(closingNote(status).find("2 runs wait"), std::string::npos);
        }
        MovableServer later(server->newDatabase());
        ResultsForwarder nextStart(later.opener(), folder.file("server-outbox"));
        // The waiting runs are counted at start, before anything is sent.
        EXPECT_EQ(nextStart.status().waiting, 2u);
        EXPECT_EQ(nextStart.sendWaiting().sent, 2u);
    }
}

// After failures the sender waits 1 s, 2 s, 4 s ... of its clock before
// asking again, and sends as soon as the server answers.
TEST(BackgroundForwarder, RetriesWithBackoffUntilTheServerAnswers) {
    ZM_REQUIRE_SERVER(server);
    test::TempFolder folder;
    MovableServer where(kNobodyListens);
    ResultsForwarder forwarder(where.opener(), folder.file("server-outbox"));
    const StoredRun run = sampleRun();
    ASSERT_TRUE(forwarder.keep(run).ok());
    ManualClock clock;
    const Clock::TimePoint start = clock.now();
    // The back-off starts at 1 s and is bounded by 60 s.
    BackgroundForwarder sender(forwarder, clock, Backoff(std::chrono::seconds(1), std::chrono::seconds(60)));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    // Real time bounds the wait: the loop polls every 5 ms for up to two minutes until four passes
    // are made.
    while (sender.passes() < 4) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the sender did not try four times";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Three back-offs ended before the fourth attempt: 1 + 2 + 4 s.
    EXPECT_GE(clock.now() - start, std::chrono::seconds(7));
    EXPECT_EQ(forwarder.status().problem, ServerProblem::Refused);
    EXPECT_EQ(forwarder.status().waiting, 1u);

    const std::string address = server->newDatabase();
    where.moveTo(address);
    // Once the opener points at a live database, the sender must empty the outbox within two
    // minutes.
    ASSERT_TRUE(sender.waitUntilEmpty(std::chrono::minutes(2))) << waitingReason(forwarder.status());
    EXPECT_EQ(modulesOn(address), 10u);
}

TEST(BackgroundForwarder, SendsARunAsSoonAsItIsKept) {
    ZM_REQUIRE_SERVER(server);
    test::TempFolder folder;
    const std::string address = server->newDatabase();
    MovableServer where(address);
    ResultsForwarder forwarder(where.opener(), folder.file("server-outbox"));
    ManualClock clock;
    BackgroundForwarder sender(forwarder, clock, Backoff(std::chrono::seconds(1), std::chrono::seconds(60)));
    // With an empty outbox to begin with, this first wait only confirms there is nothing to send.
    ASSERT_TRUE(sender.waitUntilEmpty(std::chrono::minutes(2)));
    const StoredRun run = sampleRun();
    ASSERT_TRUE(forwarder.keep(run).ok());
    // wake prompts another pass once the run is kept.
    sender.wake();
    ASSERT_TRUE(sender.waitUntilEmpty(std::chrono::minutes(2))) << waitingReason(forwarder.status());
    ServerProblem problem;
    EXPECT_TRUE(PostgresResultsStore::open(address, problem).value()->findRun(run.id).value().has_value());
}

}  // namespace
}  // namespace zm

namespace zm {
namespace {

// Without a server the bench's own database is all there is: no outbox,
// nothing waiting.
TEST(LabRecorder, WithoutAServerARunGoesToTheBenchAlone) {
    test::TempFolder folder;
    const StoredRun run = sampleRun();
    {
        // The places are the local database, the local queue, the server outbox and an empty
        // server address, which leaves the recorder without a server.
        LabRecorder recorder({folder.file("results.sqlite"), folder.file("results-queue"), folder.file("server-outbox"), ""},
                             Clock::system());
        EXPECT_FALSE(recorder.hasServer());
        const RecordReport report = recorder.record(run);
        EXPECT_TRUE(report.stored) << report.problem;
        EXPECT_EQ(recorder.serverStatus().waiting, 0u);
        EXPECT_EQ(waitingCaption(recorder.serverStatus()), "");
    }
    // Without a server, no outbox is ever made.
    EXPECT_FALSE(std::filesystem::exists(folder.file("server-outbox")));
    auto local = SqliteResultsStore::open(folder.file("results.sqlite"));
    ASSERT_TRUE(local.ok());
    EXPECT_TRUE(local.value()->findRun(run.id).value().has_value());
}

// With a server the run is on the bench and on the server, and closing
// with the server away keeps it in the outbox.
TEST(LabRecorder, ARunGoesToTheBenchAndTheServerAndWaitsWhenTheServerIsAway) {
    ZM_REQUIRE_SERVER(server);
    test::TempFolder folder;
    const LabRecorderPlaces places{folder.file("results.sqlite"), folder.file("results-queue"),
                                   folder.file("server-outbox"), server->newDatabase()};
    const StoredRun sent = sampleRun(), kept = sampleRun();
    {
        LabRecorder recorder(places, Clock::system());
        ASSERT_TRUE(recorder.record(sent).stored);
        ASSERT_TRUE(recorder.waitUntilSent(std::chrono::minutes(2))) << waitingReason(recorder.serverStatus());
    }
    ServerProblem problem;
    EXPECT_TRUE(PostgresResultsStore::open(places.server, problem).value()->findRun(sent.id).value().has_value());
    {
        LabRecorderPlaces away = places;
        // The second life reaches no server and runs on a ManualClock. Its run is stored locally
        // and stays in the outbox when the recorder closes.
        away.server = kNobodyListens;
        ManualClock clock;
        LabRecorder recorder(away, clock);
        ASSERT_TRUE(recorder.record(kept).stored);
    }
    // The outbox path is shared across lives, so the next start below finds the kept run and sends
    // it.
    EXPECT_EQ(RunQueue(places.serverOutbox).count(), 1u);
    LabRecorder nextStart(places, Clock::system());
    ASSERT_TRUE(nextStart.waitUntilSent(std::chrono::minutes(2))) << waitingReason(nextStart.serverStatus());
    EXPECT_TRUE(PostgresResultsStore::open(places.server, problem).value()->findRun(kept.id).value().has_value());
    auto local = SqliteResultsStore::open(places.localDatabase);
    ASSERT_TRUE(local.ok());
    // Both runs, ten modules each, sit in the bench's own database.
    EXPECT_EQ(local.value()->listModules({}).value().size(), 20u);
}

}  // namespace
}  // namespace zm
