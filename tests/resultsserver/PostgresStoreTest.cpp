#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "SharedServer.h"
#include "results/ResultsStatistics.h"
#include "results/SampleRuns.h"
#include "results/SqliteResultsStore.h"
#include "results/TempFolder.h"
#include "resultsserver/PostgresResultsStore.h"
#include "resultsserver/PostgresSchema.h"

namespace zm {
namespace {

using test::sampleRun;

std::unique_ptr<PostgresResultsStore> openServer(const std::string& address) {
    ServerProblem problem = ServerProblem::Other;
    auto opened = PostgresResultsStore::open(address, problem);
    EXPECT_TRUE(opened.ok()) << opened.error();
    return opened ? std::move(opened).value() : nullptr;
}

// Runs of two types, three batches, two benches, failing and passing
// modules, serials sharing prefixes (with a byte above ASCII), a run without
// limits and a module without figures.
std::vector<StoredRun> varietyOfRuns() {
    std::vector<StoredRun> runs;
    for (int n = 0; n < 12; ++n) {
        StoredRun run = sampleRun("2026-12-" + std::to_string(10 + n % 4) + "T0" + std::to_string(n % 10) + ":30:00Z",
                                  n % 3 ? "TEC1-12706 40x40" : "TB-127-1.4");
        run.host = n % 2 ? "bench-1" : "bench-2";
        run.batch = n % 5 == 4 ? std::nullopt : std::optional<std::string>("LOT-" + std::to_string(n % 3));
        if (n == 7) run.limits.clear();
        for (StoredModule& m : run.modules) {
            m.serial = (n % 2 ? "AB" : "AC") + std::to_string(n * 10 + m.channel);
            m.resistanceAtReference = 1.7 + 0.013 * n + 0.001 * m.channel;
            m.figureOfMerit.mean = 2.4 + 0.02 * ((n * 7 + m.channel) % 11);
            m.passed = (n + m.channel) % 4 != 0;
        }
        run.modules[4].serial = std::string("A\xc3\xa9-") + std::to_string(n);
        // "¿" ends in the byte 0xBF: a bound found by adding one to that byte
        // would not be UTF-8, which the server refuses.
        run.modules[5].serial = std::string("Q\xc2\xbf") + std::to_string(n);
        if (n == 5) {
            run.modules[2].serial.reset();
            run.modules[2].figureOfMerit = {};
            run.modules[2].passed.reset();
        }
        runs.push_back(run);
    }
    return runs;
}

// The same SQL text answers the same on both engines: every filter the
// list, the export and the statistics use, over the same runs.
TEST(PostgresStore, SameQueriesGiveTheSameAnswersOnBothEngines) {
    ZM_REQUIRE_SERVER(server);
    test::TempFolder folder;
    auto file = SqliteResultsStore::open(folder.file("results.sqlite"));
    ASSERT_TRUE(file.ok()) << file.error();
    auto onServer = openServer(server->newDatabase());
    ASSERT_NE(onServer, nullptr);
    const std::vector<StoredRun> runs = varietyOfRuns();
    for (const StoredRun& run : runs) {
        ASSERT_TRUE(file.value()->store(run).ok());
        const Outcome stored = onServer->store(run);
        ASSERT_TRUE(stored.ok()) << stored.error();
    }

    struct Case {
        const char* name;
        ModuleFilter filter;
    };
    auto filter = [](auto&& set) {
        ModuleFilter f;
        set(f);
        return f;
    };
    const Case cases[] = {
        {"everything", {}},
        {"type", filter([](ModuleFilter& f) { f.coolerType = "TB-127-1.4"; })},
        {"batch", filter([](ModuleFilter& f) { f.batch = "LOT-1"; })},
        {"bench", filter([](ModuleFilter& f) { f.host = "bench-2"; })},
        {"serial", filter([](ModuleFilter& f) { f.serial = "AB13"; })},
        {"serial prefix", filter([](ModuleFilter& f) { f.serial = "AB1*"; })},
        {"serial prefix above ASCII", filter([](ModuleFilter& f) { f.serial = "A\xc3\xa9*"; })},
        {"serial prefix ending in 0xBF", filter([](ModuleFilter& f) { f.serial = "Q\xc2\xbf*"; })},
        {"every serial", filter([](ModuleFilter& f) { f.serial = "*"; })},
        {"since", filter([](ModuleFilter& f) { f.since = "2026-12-12T00:00:00Z"; })},
        {"until a day", filter([](ModuleFilter& f) { f.until = "2026-12-11"; })},
        {"failed", filter([](ModuleFilter& f) { f.failedOnly = true; })},
        {"limit", filter([](ModuleFilter& f) { f.limit = 7; })},
        {"combined", filter([](ModuleFilter& f) {
             f.coolerType = "TEC1-12706 40x40";
             f.since = "2026-12-11";
             f.failedOnly = true;
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fromFile = file.value()->listModules(c.filter);
        const auto fromServer = onServer->listModules(c.filter);
        ASSERT_TRUE(fromFile.ok() && fromServer.ok()) << fromFile.error() << fromServer.error();
        ASSERT_FALSE(fromFile.value().empty());
        ASSERT_EQ(fromServer.value().size(), fromFile.value().size());
        for (std::size_t i = 0; i < fromFile.value().size(); ++i) {
            const ModuleListing &a = fromFile.value()[i], &b = fromServer.value()[i];
            EXPECT_EQ(std::tie(a.runId, a.startedUtc, a.host, a.coolerType, a.batch, a.channel, a.serial, a.resistance,
                               a.figureOfMerit, a.deltaTMax, a.timeConstant, a.passed),
                      std::tie(b.runId, b.startedUtc, b.host, b.coolerType, b.batch, b.channel, b.serial, b.resistance,
                               b.figureOfMerit, b.deltaTMax, b.timeConstant, b.passed))
                << "row " << i;
        }
        EXPECT_EQ(onServer->limitsOfRuns(c.filter).value(), file.value()->limitsOfRuns(c.filter).value());
        // What the Results window reads: the rows by their keys a page at a
        // time, a figure's trend and the limits the runs had.
        const auto keys = onServer->moduleKeys(c.filter);
        ASSERT_TRUE(keys.ok()) << keys.error();
        const auto paged = onServer->modulesWithKeys(keys.value());
        ASSERT_TRUE(paged.ok()) << paged.error();
        ASSERT_EQ(paged.value().size(), fromFile.value().size());
        for (std::size_t i = 0; i < paged.value().size(); ++i)
            EXPECT_EQ(std::tie(paged.value()[i].runId, paged.value()[i].channel, paged.value()[i].serial),
                      std::tie(fromFile.value()[i].runId, fromFile.value()[i].channel, fromFile.value()[i].serial));
        for (const char* quantity : {kQuantityR, kQuantityZ}) {
            const auto trendOnServer = onServer->trendOf(c.filter, quantity);
            const auto trendInFile = file.value()->trendOf(c.filter, quantity);
            ASSERT_TRUE(trendOnServer.ok() && trendInFile.ok());
            ASSERT_EQ(trendOnServer.value().size(), trendInFile.value().size());
            for (std::size_t i = 0; i < trendInFile.value().size(); ++i)
                EXPECT_EQ(std::pair(trendOnServer.value()[i].startedSeconds, trendOnServer.value()[i].value),
                          std::pair(trendInFile.value()[i].startedSeconds, trendInFile.value()[i].value));
            auto limitsOnServer = onServer->distinctLimits(c.filter, quantity, 5).value();
            auto limitsInFile = file.value()->distinctLimits(c.filter, quantity, 5).value();
            const auto byBounds = [](const LimitInForce& a, const LimitInForce& b) {
                return std::pair(a.lower, a.upper) < std::pair(b.lower, b.upper);
            };
            std::sort(limitsOnServer.begin(), limitsOnServer.end(), byBounds);
            std::sort(limitsInFile.begin(), limitsInFile.end(), byBounds);
            EXPECT_EQ(limitsOnServer, limitsInFile);
        }
        for (const StatisticsGroup by : {StatisticsGroup::CoolerType, StatisticsGroup::Batch}) {
            const auto a = summarizeModules(*file.value(), c.filter, by);
            const auto b = summarizeModules(*onServer, c.filter, by);
            ASSERT_TRUE(a.ok() && b.ok());
            ASSERT_EQ(a.value().size(), b.value().size());
            for (std::size_t g = 0; g < a.value().size(); ++g) {
                EXPECT_EQ(a.value()[g].group, b.value()[g].group);
                EXPECT_EQ(a.value()[g].passed, b.value()[g].passed);
                EXPECT_EQ(a.value()[g].yieldPercent, b.value()[g].yieldPercent);
                for (std::size_t q = 0; q < 4; ++q) {
                    EXPECT_EQ(a.value()[g].figures[q].capabilityNote, b.value()[g].figures[q].capabilityNote);
                    const auto& x = a.value()[g].figures[q].statistics;
                    const auto& y = b.value()[g].figures[q].statistics;
                    ASSERT_EQ(x.has_value(), y.has_value());
                    if (!x) continue;
                    EXPECT_EQ(x->count, y->count);
                    EXPECT_NEAR(x->mean, y->mean, 1e-12 * std::abs(x->mean));
                    EXPECT_EQ(x->minimum, y->minimum);
                    EXPECT_EQ(x->maximum, y->maximum);
                    ASSERT_EQ(x->standardDeviation.has_value(), y->standardDeviation.has_value());
                    if (x->standardDeviation) {
                        EXPECT_NEAR(*x->standardDeviation, *y->standardDeviation, 1e-9 * *x->standardDeviation);
                    }
                    EXPECT_EQ(x->cpk.has_value(), y->cpk.has_value());
                }
            }
        }
    }
    for (const StoredRun& run : runs) EXPECT_EQ(onServer->findRun(run.id).value(), file.value()->findRun(run.id).value());
    EXPECT_FALSE(onServer->findRun(newRunId()).value().has_value());
}

// Quotes, backslashes, placeholders and SQL in texts are kept as typed.
TEST(PostgresStore, HostileTextsAreStoredVerbatim) {
    ZM_REQUIRE_SERVER(server);
    auto store = openServer(server->newDatabase());
    ASSERT_NE(store, nullptr);
    StoredRun run = sampleRun();
    run.operatorName = "O'Brien \\ \"the\" 'op' $1 ? %s";
    run.batch = "LOT \"17\"; DELETE FROM module; --";
    run.modules[0].serial = "a'; DROP TABLE run; --\"|%\n\t\\\\x00\\'";
    run.modules[1].serial = std::string(10 * 1024, '\\');
    run.modules[2].serial = "\xe2\x80\x9cTB\xe2\x80\x9d \xce\xbc-127 $$ E'\\n'";
    run.endText = "Stopped: \\N";
    run.coolerType = "type with ' and \\";
    ASSERT_TRUE(store->store(run).ok());
    EXPECT_EQ(store->findRun(run.id).value(), std::optional<StoredRun>(run));
    for (int channel = 0; channel < 3; ++channel) {
        ModuleFilter bySerial;
        bySerial.serial = run.modules[static_cast<std::size_t>(channel)].serial;
        bySerial.batch = run.batch;
        bySerial.coolerType = run.coolerType;
        const auto listed = store->listModules(bySerial);
        ASSERT_TRUE(listed.ok()) << listed.error();
        ASSERT_EQ(listed.value().size(), 1u);
        EXPECT_EQ(listed.value()[0].serial, run.modules[static_cast<std::size_t>(channel)].serial);
    }
}

TEST(PostgresStore, ARunStoredTwiceIsKeptOnce) {
    ZM_REQUIRE_SERVER(server);
    const std::string address = server->newDatabase();
    auto store = openServer(address);
    ASSERT_NE(store, nullptr);
    const StoredRun run = sampleRun();
    ASSERT_TRUE(store->store(run).ok());
    StoredRun changed = run;
    changed.operatorName = "someone else";
    ASSERT_TRUE(openServer(address)->store(changed).ok());
    EXPECT_EQ(store->listModules({}).value().size(), 10u);
    EXPECT_EQ(store->findRun(run.id).value()->operatorName, run.operatorName);
}

// A run the server refuses part way (here a module whose channel comes
// twice) leaves nothing of itself, and the connection takes the next run.
TEST(PostgresStore, ARunFailingPartWayLeavesNothingBehind) {
    ZM_REQUIRE_SERVER(server);
    auto store = openServer(server->newDatabase());
    ASSERT_NE(store, nullptr);
    StoredRun broken = sampleRun();
    broken.modules[9].channel = broken.modules[0].channel;
    const Outcome refused = store->store(broken);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("could not store the run's modules"), std::string::npos) << refused.error();
    EXPECT_FALSE(store->findRun(broken.id).value().has_value());
    EXPECT_TRUE(store->limitsOfRuns({}).value().empty());
    EXPECT_EQ(store->rowsOf({"SELECT count(*) FROM run_limit", {}}).value().at(0).at(0), std::optional<std::string>("0"));

    const StoredRun good = sampleRun();
    ASSERT_TRUE(store->store(good).ok());
    EXPECT_EQ(store->listModules({}).value().size(), 10u);
}

// The server holds the tables and columns of the file, no more, no less.
TEST(PostgresStore, AnEmptyDatabaseGetsTheTablesAndColumnsOfTheFile) {
    ZM_REQUIRE_SERVER(server);
    test::TempFolder folder;
    ASSERT_TRUE(SqliteResultsStore::open(folder.file("results.sqlite")).ok());
    const std::string address = server->newDatabase();
    ASSERT_NE(openServer(address), nullptr);
    ASSERT_NE(openServer(address), nullptr);  // a second bench finds it ready

    // The columns as each engine lists its own.
    std::string expected;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(folder.file("results.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* columns = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db,
                                     "SELECT m.name || '.' || p.name FROM sqlite_master m, pragma_table_info(m.name) p "
                                     "WHERE m.type = 'table' ORDER BY 1",
                                     -1, &columns, nullptr),
                  SQLITE_OK);
        while (sqlite3_step(columns) == SQLITE_ROW)
            expected += reinterpret_cast<const char*>(sqlite3_column_text(columns, 0)) + std::string("\n");
        sqlite3_finalize(columns);
        sqlite3_close(db);
    }
    const auto listed = openServer(address)->rowsOf(
        {"SELECT table_name || '.' || column_name FROM information_schema.columns WHERE table_schema = 'public' "
         "AND table_name <> 'zmeter_schema' ORDER BY table_name || '.' || column_name COLLATE \"C\"",
         {}});
    ASSERT_TRUE(listed.ok()) << listed.error();
    std::string onServer;
    for (const SqlRow& row : listed.value()) onServer += *row[0] + "\n";
    EXPECT_NE(expected.find("module.serial\n"), std::string::npos) << expected;
    EXPECT_EQ(onServer, expected);
}

TEST(PostgresStore, ANewerSchemaIsRefusedAndLeftAsItIs) {
    ZM_REQUIRE_SERVER(server);
    const std::string address = server->newDatabase();
    ASSERT_NE(openServer(address), nullptr);
    const std::string name = address.substr(address.rfind('/') + 1);
    const int newer = currentPostgresSchemaVersion() + 1;
    ASSERT_TRUE(server->sql(name, "UPDATE zmeter_schema SET version = " + std::to_string(newer)));

    ServerProblem problem = ServerProblem::None;
    const auto opened = PostgresResultsStore::open(address, problem);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(problem, ServerProblem::SchemaTooNew);
    EXPECT_NE(opened.error().find("newer version of the program"), std::string::npos) << opened.error();
    EXPECT_NE(opened.error().find("left as it is"), std::string::npos) << opened.error();
    // Left as it is: the version is still the newer one.
    EXPECT_TRUE(server->sql(name, "DO $$ BEGIN IF (SELECT version FROM zmeter_schema) <> " + std::to_string(newer) +
                                      " THEN RAISE EXCEPTION 'altered'; END IF; END $$"));
}

TEST(PostgresStore, TablesOfAnotherProgramAreLeftAlone) {
    ZM_REQUIRE_SERVER(server);
    const std::string address = server->newDatabase();
    const std::string name = address.substr(address.rfind('/') + 1);
    ASSERT_TRUE(server->sql(name, "CREATE TABLE run (what TEXT)"));
    ServerProblem problem = ServerProblem::None;
    const auto opened = PostgresResultsStore::open(address, problem);
    ASSERT_FALSE(opened.ok());
    EXPECT_NE(opened.error().find("another program"), std::string::npos) << opened.error();
    EXPECT_FALSE(server->sql(name, "SELECT 1 FROM zmeter_schema"));
}

// The password comes from libpq's own places (here a password file named
// in the address); a wrong or missing one is named as such.
TEST(PostgresStore, AuthenticationFailureIsNamed) {
    ZM_REQUIRE_SERVER(server);
    test::TempFolder folder;
    auto passwordFile = [&](const std::string& password) {
        const std::string path = folder.file("pgpass-" + std::to_string(password.size()));
        std::ofstream(path) << "127.0.0.1:" << server->port() << ":*:" << test::kCheckedRole << ":" << password << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        return path;
    };
    struct Case {
        const char* name;
        std::string extra;
        bool accepted;
    };
    const Case cases[] = {
        {"no password", "passfile=" + folder.file("none"), false},
        {"wrong password", "passfile=" + passwordFile("wrong"), false},
        {"right password", "passfile=" + passwordFile(test::kCheckedPassword), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerProblem problem = ServerProblem::None;
        const auto opened = PostgresResultsStore::open(server->uri("postgres", test::kCheckedRole, c.extra), problem);
        EXPECT_EQ(opened.ok(), c.accepted) << opened.error();
        if (c.accepted) continue;
        EXPECT_EQ(problem, ServerProblem::AuthenticationFailed) << opened.error();
        EXPECT_NE(opened.error().find("authentication failed"), std::string::npos) << opened.error();
        EXPECT_EQ(opened.error().find(test::kCheckedPassword), std::string::npos);
    }
}

TEST(PostgresStore, NothingListeningIsNamedRefused) {
    ServerProblem problem = ServerProblem::None;
    const std::string address = "postgresql://zm@127.0.0.1:1/zmeter";
    const auto opened = PostgresResultsStore::open(address, problem);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(problem, ServerProblem::Refused) << opened.error();
    EXPECT_NE(opened.error().find("zm@127.0.0.1:1/zmeter"), std::string::npos) << opened.error();
}

}  // namespace
}  // namespace zm
