/*
 * Exercises the SQLite results store through its public calls. It covers a run's round trip field
 * for field, including through the queue's text form, and keeping a repeated run once. It also
 * covers each module filter, reading listings back by module key, trends and distinct limits per
 * quantity, parsing of UTC start times, and upgrading a database built by hand at schema version
 * 1. Each SqliteStore test gets its own folder under the system temp folder, named with a fresh
 * run id and removed in TearDown, so no two tests share a database file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sqlite3.h>

#include <filesystem>
#include <set>

#include "SampleRuns.h"
#include "results/ResultsQueries.h"
#include "results/ResultsSchema.h"
#include "results/RunText.h"
#include "results/ResultsStatistics.h"
#include "results/SqliteResultsStore.h"

namespace zm {
namespace {

namespace fs = std::filesystem;
using test::sampleRun;

class SqliteStore : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("zm-results-" + newRunId());
        fs::create_directories(folder_);
        path_ = (folder_ / "results.sqlite").string();
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Reports a failed open through EXPECT and hands back null, so a caller that goes on must
    // check the pointer before use.
    std::unique_ptr<SqliteResultsStore> open() {
        auto opened = SqliteResultsStore::open(path_);
        EXPECT_TRUE(opened.ok()) << opened.error();
        return opened ? std::move(opened).value() : nullptr;
    }

    fs::path folder_;
    std::string path_;
};

// Every field, including empty optionals and text no SQL should see as
// such, comes back exactly; the queue's text form keeps it exactly too.
TEST_F(SqliteStore, ARunComesBackWithEveryField) {
    StoredRun run = sampleRun();
    run.setPoint = -12.5;
    run.sweepId = newRunId();
    // Quotes, an SQL comment, a percent sign, a newline, a tab and the bytes 0xFF 0xFE 0xC3, which
    // are not valid UTF-8, must all come back byte for byte.
    run.modules[0].serial = std::string("a'; DROP TABLE run; --\"|%\n\t") + std::string("\xff\xfe\xc3", 3);
    run.modules[1].serial = std::string(10 * 1024, 'x');
    // The third module keeps only unset optionals and an empty checks list, to show that absence
    // survives and does not come back as zero.
    run.modules[2].serial.reset();
    run.modules[2].valid = false;
    run.modules[2].figureOfMerit = {};
    run.modules[2].passed.reset();
    run.modules[2].checks.clear();
    run.batch = "LOT \"17\"; DELETE FROM module";
    run.ambientTemperature.reset();

    // The queue's text form must give back an equal run before the database is tried.
    ASSERT_EQ(runFromText(runToText(run)).value(), run);
    auto store = open();
    ASSERT_TRUE(store->store(run).ok());
    const auto found = store->findRun(run.id);
    ASSERT_TRUE(found.ok()) << found.error();
    ASSERT_TRUE(found.value().has_value());
    EXPECT_EQ(*found.value(), run);

    ModuleFilter bySerial;
    bySerial.serial = run.modules[0].serial;
    const auto listed = store->listModules(bySerial);
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed.value().size(), 1u);
    EXPECT_EQ(listed.value()[0].serial, run.modules[0].serial);
    EXPECT_EQ(listed.value()[0].batch, run.batch);
    // A run id never stored gives an ok result with an empty optional, not an error.
    EXPECT_FALSE(store->findRun(newRunId()).value().has_value());
}

TEST_F(SqliteStore, ARunStoredTwiceIsKeptOnce) {
    const StoredRun run = sampleRun();
    auto store = open();
    ASSERT_TRUE(store->store(run).ok());
    ASSERT_TRUE(store->store(run).ok());
    // Ten modules, not twenty: the second store of the same id adds nothing.
    EXPECT_EQ(store->listModules({}).value().size(), 10u);
}

TEST_F(SqliteStore, FiltersSelectTheModulesTheySay) {
    auto store = open();
    // early is one minute before the end of 30 November and late is the next morning, so the date
    // filters fall on either side of the day boundary. late keeps two modules with TB128 serials.
    StoredRun early = sampleRun("2026-11-30T23:59:00Z", "TEC1-12706 40x40");
    StoredRun late = sampleRun("2026-12-01T08:00:00Z", "TEC2-25408 40x40");
    late.batch = "LOT-18";
    late.host = "bench-2";
    late.modules.resize(2);
    late.modules[0].serial = "TB128-0001";
    late.modules[1].serial = "TB128-0002";
    ASSERT_TRUE(store->store(early).ok());
    ASSERT_TRUE(store->store(late).ok());

    struct Case {
        const char* name;
        ModuleFilter filter;
        std::size_t modules;
    };
    auto with = [](auto set) { ModuleFilter f; set(f); return f; };
    // Counts follow from 10 early and 2 late modules, and only early's channel 3 fails. A trailing
    // star makes a prefix match, and an until date covers its whole day, while an until time cuts
    // off 23:59.
    const Case cases[] = {
        {"everything", {}, 12},
        {"type", with([](ModuleFilter& f) { f.coolerType = "TEC2-25408 40x40"; }), 2},
        {"batch", with([](ModuleFilter& f) { f.batch = "LOT-17"; }), 10},
        {"bench", with([](ModuleFilter& f) { f.host = "bench-2"; }), 2},
        {"serial exact", with([](ModuleFilter& f) { f.serial = "TB127-1004"; }), 1},
        {"serial prefix", with([](ModuleFilter& f) { f.serial = "TB128-*"; }), 2},
        {"serial prefix of all", with([](ModuleFilter& f) { f.serial = "TB12*"; }), 12},
        {"a star alone", with([](ModuleFilter& f) { f.serial = "*"; }), 12},
        {"since a date", with([](ModuleFilter& f) { f.since = "2026-12-01"; }), 2},
        {"until a date takes its whole day", with([](ModuleFilter& f) { f.until = "2026-11-30"; }), 10},
        {"until a time", with([](ModuleFilter& f) { f.until = "2026-11-30T23:00:00Z"; }), 0},
        {"failed only", with([](ModuleFilter& f) { f.failedOnly = true; }), 1},
        {"limit", with([](ModuleFilter& f) { f.limit = 3; }), 3},
        {"type and batch that never met", with([](ModuleFilter& f) { f.coolerType = "TEC2-25408 40x40"; f.batch = "LOT-17"; }), 0},
    };
    for (const Case& c : cases) {
        const auto listed = store->listModules(c.filter);
        ASSERT_TRUE(listed.ok()) << c.name << ": " << listed.error();
        EXPECT_EQ(listed.value().size(), c.modules) << c.name;
    }
    const auto all = store->listModules({}).value();
    // Listing order is newest run first, then channel within a run.
    EXPECT_EQ(all.front().runId, late.id) << "newest run first";
    EXPECT_EQ(all.front().channel, 1);
    EXPECT_EQ(all.front().resistance, late.modules[0].resistanceAtReference);
}

// The keys of a filter's modules, read back a page at a time, give the very
// rows the listing gives, in its order.
TEST_F(SqliteStore, ModuleKeysReadBackAsTheListing) {
    auto store = open();
    StoredRun early = sampleRun("2026-11-30T23:59:00Z", "TEC1-12706 40x40");
    StoredRun late = sampleRun("2026-12-01T08:00:00Z", "TEC2-25408 40x40");
    // late keeps three modules here, 13 in all, so keys[12] below is the last one.
    late.modules.resize(3);
    late.modules[2].serial = "TB128-0003";
    ASSERT_TRUE(store->store(early).ok());
    ASSERT_TRUE(store->store(late).ok());
    auto with = [](auto set) { ModuleFilter f; set(f); return f; };
    const std::pair<const char*, ModuleFilter> cases[] = {
        {"everything", {}},
        {"type", with([](ModuleFilter& f) { f.coolerType = "TEC2-25408 40x40"; })},
        {"serial prefix", with([](ModuleFilter& f) { f.serial = "TB128*"; })},
        {"failed only", with([](ModuleFilter& f) { f.failedOnly = true; })},
        {"limit", with([](ModuleFilter& f) { f.limit = 4; })},
    };
    auto identity = [](const std::vector<ModuleListing>& rows) {
        std::vector<std::pair<std::string, int>> ids;
        for (const ModuleListing& m : rows) ids.emplace_back(m.runId, m.channel);
        return ids;
    };
    for (const auto& [name, filter] : cases) {
        // moduleKeys gives the keys of the filter's modules, and modulesWithKeys turns them back
        // into listing rows. Comparing run id and channel pairs checks both the set and the order
        // against listModules.
        const auto keys = store->moduleKeys(filter);
        ASSERT_TRUE(keys.ok()) << name << ": " << keys.error();
        const auto listed = store->listModules(filter).value();
        ASSERT_EQ(keys.value().size(), listed.size()) << name;
        const auto paged = store->modulesWithKeys(keys.value());
        ASSERT_TRUE(paged.ok()) << name << ": " << paged.error();
        EXPECT_EQ(identity(paged.value()), identity(listed)) << name;
    }
    // Any keys in any order come back in that order; a key no module has is
    // left out.
    const auto keys = store->moduleKeys({}).value();
    // The test expects 999999 to match no module. The loop above showed that key order matches
    // listing order, so all[5], all[0] and all[12] are the expected rows.
    const std::vector<ModuleKey> asked = {keys[5], keys[0], 999999, keys[12]};
    const auto rows = store->modulesWithKeys(asked).value();
    const auto all = store->listModules({}).value();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(identity(rows), identity({all[5], all[0], all[12]}));
    // An empty key list gives an ok, empty result rather than an error.
    EXPECT_TRUE(store->modulesWithKeys({}).value().empty());
}

// A trend gives one figure of the filtered modules with the time of its
// run, oldest first; a figure the database does not keep is refused.
TEST_F(SqliteStore, ATrendGivesOneFigureOldestFirst) {
    auto store = open();
    StoredRun late = sampleRun("2026-12-01T08:00:00Z");
    StoredRun early = sampleRun("2000-03-01T00:00:00Z");
    late.modules.resize(2);
    early.modules.resize(2);
    early.modules[1].figureOfMerit.mean.reset();
    late.modules[0].figureOfMerit.mean = 2.75;
    // late is stored before early, so the oldest-first order must come from the start times, not
    // from the order of storing.
    ASSERT_TRUE(store->store(late).ok());
    ASSERT_TRUE(store->store(early).ok());

    const auto z = store->trendOf({}, kQuantityZ);
    ASSERT_TRUE(z.ok()) << z.error();
    // Four modules, less early's second one without a Z mean, give three points.
    ASSERT_EQ(z.value().size(), 3u) << "a module without Z has no point";
    // 951868800 is 2000-03-01T00:00:00Z in seconds, as the UtcSeconds test also checks.
    EXPECT_EQ(z.value()[0].startedSeconds, 951868800.0);
    EXPECT_EQ(z.value()[0].value, *early.modules[0].figureOfMerit.mean);
    EXPECT_EQ(z.value()[1].value, 2.75);
    EXPECT_GT(z.value()[1].startedSeconds, z.value()[0].startedSeconds);

    ModuleFilter since;
    since.since = "2026-01-01";
    // A start from 2026 leaves late's two modules, and r[1] is expected to be its second module.
    const auto r = store->trendOf(since, kQuantityR).value();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].value, *late.modules[1].resistanceAtReference);
    EXPECT_EQ(store->trendOf({}, kQuantityTau).value().size(), 4u);
    EXPECT_EQ(store->trendOf({}, kQuantityDeltaTMax).value().size(), 4u);
    // A quantity name outside the kept figures is refused with an error rather than giving points.
    EXPECT_FALSE(store->trendOf({}, "z_mean; DROP TABLE run").ok());
}

// The limits a trend draws are those every selected run had: one set when
// the runs agree, several when they differ, and a run without the check
// counts as having no limits.
TEST_F(SqliteStore, DistinctLimitsTellWhetherTheRunsAgree) {
    auto store = open();
    StoredRun a = sampleRun("2026-12-01T08:00:00Z", "A");
    StoredRun b = sampleRun("2026-12-02T08:00:00Z", "A");
    StoredRun c = sampleRun("2026-12-03T08:00:00Z", "B");
    StoredRun d = sampleRun("2026-12-04T08:00:00Z", "C");
    c.limits = {{kQuantityR, 1.6, 1.9}};
    d.limits.clear();
    // a and b are type A with the sample limits, c is type B with other R limits, and d is type C
    // with no limits at all.
    for (const StoredRun* run : {&a, &b, &c, &d}) ASSERT_TRUE(store->store(*run).ok());
    auto type = [](std::string t) { ModuleFilter f; f.coolerType = std::move(t); return f; };
    struct Case {
        const char* name;
        ModuleFilter filter;
        const char* quantity;
        std::vector<LimitInForce> limits;
    };
    // A quantity the runs have no limit for still yields one entry with both bounds empty, while a
    // filter matching no run yields no entry.
    const Case cases[] = {
        {"agreeing runs", type("A"), kQuantityR, {{kQuantityR, 1.7, 1.9}}},
        {"one limit only", type("A"), kQuantityZ, {{kQuantityZ, 2.5, std::nullopt}}},
        {"a check no run had", type("A"), kQuantityTau, {{kQuantityTau, std::nullopt, std::nullopt}}},
        {"a run without limits", type("C"), kQuantityR, {{kQuantityR, std::nullopt, std::nullopt}}},
        {"nothing selected", type("D"), kQuantityR, {}},
    };
    for (const Case& k : cases) {
        const auto limits = store->distinctLimits(k.filter, k.quantity, 3);
        ASSERT_TRUE(limits.ok()) << k.name << ": " << limits.error();
        EXPECT_EQ(limits.value(), k.limits) << k.name;
    }
    // Across all runs, R has three distinct limit sets: A's 1.7 to 1.9, B's 1.6 to 1.9 and C's
    // none. The last argument caps how many are read.
    EXPECT_EQ(store->distinctLimits({}, kQuantityR, 5).value().size(), 3u) << "A, B and C differ";
    EXPECT_EQ(store->distinctLimits({}, kQuantityR, 2).value().size(), 2u) << "read no more than asked";
}

TEST(UtcSeconds, ReadsTheStartTimesRunsKeep) {
    // 2000-01-01 is 946684800 s. January's 31 days plus the leap year's 29 February days add 60
    // days of 86400 s, giving 951868800, and 01:02:03 adds 3723 s. Impossible dates or hours, a
    // space instead of T, a date alone and empty text give no value.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1970-01-01T00:00:00Z", 0.0},
        {"2000-01-01T00:00:00Z", 946684800.0},
        {"2000-03-01T00:00:00Z", 951868800.0},  // after a leap day
        {"2000-03-01T01:02:03Z", 951868800.0 + 3723},
        {"2026-02-30T00:00:00Z", std::nullopt},
        {"2026-12-13 15:20:28Z", std::nullopt},
        {"2026-12-13T25:00:00Z", std::nullopt},
        {"2026-12-13", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, seconds] : cases) EXPECT_EQ(utcSecondsOf(text), seconds) << text;
}

// A database of the first schema version is brought up to date and keeps
// its runs.
TEST_F(SqliteStore, AFirstVersionDatabaseIsMigrated) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        // Builds a version 1 file by hand: the first migration script, the results application id,
        // user_version 1, and one run with three modules and an R limit of 1.5 to 2.1.
        const std::string first(resultsMigrations()[0]);
        ASSERT_EQ(sqlite3_exec(db, first.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        const std::string stamp = "PRAGMA application_id = " + std::to_string(kResultsApplicationId) + "; PRAGMA user_version = 1;"
                                  "INSERT INTO run (uuid, started_utc, ended_utc, host, instrument, program_version, operator,"
                                  " cooler_type, cooler_record, mode, tool, current_ma, measuring_time_s, time_step_ms,"
                                  " correction_mode, end_state, end_text) VALUES ('old-run', '2025-01-01T00:00:00Z', '', 'b', 'i',"
                                  " '0.9', 'o', 'T', '', 'Single Stage', 'Heat Sink', 50, 4, 20, 'Default', 0, 'Done');"
                                  "INSERT INTO module (run_id, channel, serial, valid) VALUES (1, 4, 'OLD-4', 1);"
                                  "INSERT INTO module (run_id, channel, serial, valid, r_reference, passed)"
                                  " VALUES (1, 5, 'OLD-5', 1, 1.8, 1), (1, 6, 'OLD-6', 1, 2.0, 0);"
                                  "INSERT INTO run_limit (run_id, position, quantity, lower, upper) VALUES (1, 0, 'R', 1.5, 2.1);";
        ASSERT_EQ(sqlite3_exec(db, stamp.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // Opening upgrades the file, and the old module must still be found by serial.
    auto store = open();
    ASSERT_TRUE(store);
    ModuleFilter old;
    old.serial = "OLD-4";
    ASSERT_EQ(store->listModules(old).value().size(), 1u);
    // The runs stored before the statistics were summed up per run count in
    // the statistics, with their limits.
    const auto before = summarizeModules(*store, {}, StatisticsGroup::CoolerType);
    ASSERT_TRUE(before.ok()) << before.error();
    ASSERT_EQ(before.value().size(), 1u);
    // Of the three modules, OLD-4 has no pass result, so two are judged. R comes from OLD-5 and
    // OLD-6 only, 1.8 and 2.0, giving mean 1.9 and deviation sqrt(0.02 / 1). Cpk uses the nearer
    // limit 2.1, which is 0.2 away.
    EXPECT_EQ(before.value()[0].modules, 3u);
    EXPECT_EQ(before.value()[0].judged, 2u);
    const auto& r = before.value()[0].figures[0].statistics;
    ASSERT_TRUE(r);
    EXPECT_EQ(r->count, 2u);
    EXPECT_NEAR(r->mean, 1.9, 1e-12);
    EXPECT_NEAR(*r->cpk, 0.2 / (3 * std::sqrt(0.02)), 1e-9);
    // Storing a new run shows the upgraded schema takes writes; reset then closes the store's
    // connection before the file is inspected directly.
    ASSERT_TRUE(store->store(sampleRun()).ok());
    store.reset();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    // The upgraded file must carry the current user_version and the two indexes named below.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'index'", -1, &query, nullptr), SQLITE_OK);
    std::set<std::string> indexes;
    while (sqlite3_step(query) == SQLITE_ROW) indexes.insert(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
    sqlite3_finalize(query);
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &query, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(query, 0), currentResultsSchemaVersion());
    sqlite3_finalize(query);
    sqlite3_close(db);
    EXPECT_TRUE(indexes.count("module_by_serial"));
    EXPECT_TRUE(indexes.count("run_by_type"));
}

}  // namespace
}  // namespace zm
