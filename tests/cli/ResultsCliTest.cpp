// zmeter-cli measure keeps every run in the results database of its user
// folder, and zmeter-cli results finds, counts and exports the modules.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CliSupport.h"
#include "Json.h"
#include "results/SqliteResultsStore.h"

namespace zm::test {
namespace {

constexpr const char* kRecord = "30 30 30 30 0.8 254 1.4 1.4 1.6 1.75E-5 100 0.5";

void prepareFolder(const ScratchFolder& folder) {
    writeBytes(folder.file("vekltd.tec"), std::string("[1stage]\nDefault=") + kRecord + "\nT1=" + kRecord + "\n");
}

CliResult measure(const ScratchFolder& folder, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"measure", "--simulate", "--time-scale", "50", "--time", "2", "--format", "json",
                                     "--user-folder", folder.path(), "--type", "T1"};
    args.insert(args.end(), extra.begin(), extra.end());
    return runCli(args, folder);
}

CliResult results(const ScratchFolder& folder, std::vector<std::string> args) {
    args.insert(args.begin(), "results");
    args.insert(args.end(), {"--user-folder", folder.path()});
    return runCli(args, folder);
}

TEST(ResultsCli, AMeasuredRunIsFoundBySerialWithItsFigures) {
    ScratchFolder folder;
    prepareFolder(folder);
    writeBytes(folder.file("serials.txt"), "# bench 1\n6 TB127-000982\n7\tTB127-000983 \n");
    const CliResult run = measure(folder, {"--serial", "5=TB127-000981", "--serials", folder.file("serials.txt"),
                                           "--batch", "LOT \"17\"; DROP TABLE run", "--operator", "anna"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto measured = parseJson(run.out);
    ASSERT_TRUE(measured);

    const CliResult listed = results(folder, {"list", "--serial", "TB127-00098*", "--since", "2020-01-01T00:00", "--format", "json"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    const auto modules = parseJson(listed.out);
    ASSERT_TRUE(modules) << listed.out;
    ASSERT_EQ(modules->array().size(), 3u);
    const Json& five = (*modules)[0];
    EXPECT_EQ(five["channel"].number(), 5);
    EXPECT_EQ(five["serial"].text(), "TB127-000981");
    EXPECT_EQ(five["batch"].text(), "LOT \"17\"; DROP TABLE run");
    EXPECT_EQ(five["type"].text(), "T1");
    EXPECT_DOUBLE_EQ(five["R"].number(), (*measured)["channels"][4]["r_ref"].number());
    EXPECT_DOUBLE_EQ(five["Z"].number(), (*measured)["channels"][4]["z_mean"].number());
    EXPECT_EQ((*modules)[2]["serial"].text(), "TB127-000983");

    const CliResult shown = results(folder, {"show", five["run"].text(), "--format", "json"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    const auto stored = parseJson(shown.out);
    ASSERT_TRUE(stored) << shown.out;
    EXPECT_EQ((*stored)["operator"].text(), "anna");
    EXPECT_DOUBLE_EQ((*stored)["ambient"].number(), (*measured)["ambient"].number());
    std::size_t present = 0;
    for (const Json& channel : (*measured)["channels"].array()) present += channel["present"].boolean() ? 1 : 0;
    EXPECT_EQ((*stored)["modules"].array().size(), present);
    EXPECT_TRUE((*stored)["modules"][4]["fit_minus"]["residual"].optionalNumber());

    const CliResult exported = results(folder, {"export", "--csv", folder.file("modules.csv"), "--batch", "LOT \"17\"; DROP TABLE run"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const std::string csv = readBytes(folder.file("modules.csv"));
    EXPECT_EQ(csv.rfind("started,run,bench,type,batch,channel,serial,R,Z,dTmax,Tau,verdict\r\n", 0), 0u);
    EXPECT_NE(csv.find(",\"LOT \"\"17\"\"; DROP TABLE run\",5,TB127-000981,"), std::string::npos) << csv;

    const CliResult stats = results(folder, {"stats", "--format", "json"});
    ASSERT_EQ(stats.exitCode, 0) << stats.err;
    const auto groups = parseJson(stats.out);
    ASSERT_TRUE(groups) << stats.out;
    EXPECT_EQ((*groups)[0]["group"].text(), "T1");
    EXPECT_EQ((*groups)[0]["modules"].number(), static_cast<double>(present));
}

// A results file that is not a database does not cost the run: the run is
// printed as always, the problem is named, the run waits in the queue and
// goes into the database as soon as there is one again.
TEST(ResultsCli, ARunWaitsInTheQueueWhileTheDatabaseIsUnusable) {
    ScratchFolder folder;
    prepareFolder(folder);
    writeBytes(folder.file("results.sqlite"), "these are not results\n");
    const CliResult first = measure(folder);
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_TRUE(parseJson(first.out));
    EXPECT_NE(first.err.find("is not a results database"), std::string::npos) << first.err;
    EXPECT_NE(first.err.find("1 runs wait"), std::string::npos) << first.err;
    EXPECT_EQ(readBytes(folder.file("results.sqlite")), "these are not results\n");

    std::filesystem::remove(folder.file("results.sqlite"));
    const CliResult second = measure(folder);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.err.find("wait"), std::string::npos) << second.err;
    const CliResult listed = results(folder, {"list", "--format", "json"});
    const auto modules = parseJson(listed.out);
    ASSERT_TRUE(modules) << listed.out;
    std::set<std::string> runs;
    for (const Json& m : modules->array()) runs.insert(m["run"].text());
    EXPECT_EQ(runs.size(), 2u);
}

// A sweep keeps one run per set point, each with its set point, the serials
// and one sweep id shared by them all.
TEST(ResultsCli, ASweepKeepsARunPerSetPoint) {
    ScratchFolder folder;
    prepareFolder(folder);
    const CliResult sweep = runCli({"sweep", "--simulate", "--time-scale", "25", "--time", "10", "--simulate-modules", "5-9",
                                    "--stabilization", "30", "--format", "json", "--setpoints", "25,30", "--user-folder",
                                    folder.path(), "--serial", "5=S-5", "--batch", "B1"},
                                   folder);
    ASSERT_EQ(sweep.exitCode, 0) << sweep.err;
    const auto listed = parseJson(results(folder, {"list", "--serial", "S-5", "--format", "json"}).out);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->array().size(), 2u);
    std::set<double> setPoints;
    std::set<std::string> sweeps;
    for (const Json& module : listed->array()) {
        EXPECT_EQ(module["batch"].text(), "B1");
        const auto run = parseJson(results(folder, {"show", module["run"].text(), "--format", "json"}).out);
        ASSERT_TRUE(run);
        setPoints.insert((*run)["setpoint"].number());
        sweeps.insert((*run)["sweep"].text());
        EXPECT_EQ((*run)["modules"].array().size(), 5u);
        EXPECT_EQ((*run)["tool"].text(), "Fan");
        EXPECT_TRUE((*run)["modules"][0]["fit_minus"]["residual"].isNull()) << "not known to the sweep";
    }
    EXPECT_EQ(setPoints, (std::set<double>{25, 30}));
    EXPECT_EQ(sweeps.size(), 1u);
}

TEST(ResultsCli, WrongRequestsAreRefusedWithTheirExitCodes) {
    ScratchFolder folder;
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {{"list", "--since", "13.12.2026"}, 2, "--since takes a date"},
        {{"list", "--until", "2026-12-13T10:00:00+01:00"}, 2, "--until takes a date"},
        {{"list", "--until", "2026-1-13"}, 2, "--until takes a date"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"show"}, 2, "show needs a run id"},
        {{"export", "--csv", folder.file("a.csv"), "--json", folder.file("a.json")}, 2, "one file"},
        {{"show", "0b6e2c1e-0000-4000-8000-000000000000"}, 4, "no run"},
        {{"import"}, 2, "import needs a history file"},
        {{"import", folder.file("h.txt"), "--serial", "A1"}, 2, "import takes --type and --batch only"},
        {{"import", folder.file("missing.txt")}, 3, "missing.txt"},
    };
    for (const Case& c : cases) {
        const CliResult r = results(folder, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0] << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// A history file of two blocks: rows above the first title, a resistance-
// only row ("----"), the polarity verdicts and a blank line; numbers with a
// decimal comma as a German bench writes them.
constexpr const char* kHistoryFile =
    "1,801\t66,00\t66,20\t66,10\t2,60\t2,62\t2,61\t9,00\t9,10\t9,05\t\t1,00000\t\n"
    "#T1  Ambient T [\xC2\xB0" "C] = 24,3 Reference T [\xC2\xB0\xD0\xA1]  = 25,0\t\t\t\t\t\t\t\t\t\t\t\t\n"
    "1,843\t66,10\t66,30\t66,20\t2,61\t2,63\t2,62\t9,05\t9,10\t9,08\tOK\t1,04000\t\n"
    "1,901\t0,00\t0,00\t0,00\t0,00\t0,00\t0,00\t0,00\t0,00\t0,00\t----\t0,00\t\n"
    "\t\t\t\t\t\t\t\t\t\t\t\t\n"
    "#T2  Ambient T [\xC2\xB0" "C] = 24,5 Reference T [\xC2\xB0\xD0\xA1]  = 27,0\t\t\t\t\t\t\t\t\t\t\t\t\n"
    "1,743\t65,10\t65,30\t65,20\t2,51\t2,53\t2,52\t9,05\t9,10\t9,08\tNOK\t1,03000\t\n";

TEST(ResultsCli, AHistoryFileIsImportedOnceWithItsBlocksAndRows) {
    ScratchFolder folder;
    writeBytes(folder.file("old.txt"), kHistoryFile);
    const CliResult imported = results(folder, {"import", folder.file("old.txt"), "--batch", "LOT-OLD"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_NE(imported.out.find("3 runs with 4 modules imported"), std::string::npos) << imported.out;

    const CliResult listed = results(folder, {"list", "--format", "json"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    const auto modules = parseJson(listed.out);
    ASSERT_TRUE(modules) << listed.out;
    ASSERT_EQ(modules->array().size(), 4u);
    std::map<std::string, std::vector<const Json*>> byType;
    for (const Json& m : modules->array()) {
        byType[m["type"].text()].push_back(&m);
        EXPECT_TRUE(m["serial"].isNull()) << "a history file keeps no serials";
        EXPECT_TRUE(m["passed"].isNull()) << "nor verdicts";
        EXPECT_EQ(m["batch"].text(), "LOT-OLD");
    }
    ASSERT_EQ(byType["T1"].size(), 2u);
    ASSERT_EQ(byType["T2"].size(), 1u);
    ASSERT_EQ(byType[""].size(), 1u) << "rows above the first title make a run without a type";
    const Json& full = *byType["T1"][0];
    const Json& resistanceOnly = *byType["T1"][1];
    EXPECT_EQ(full["channel"].number(), 1);
    EXPECT_DOUBLE_EQ(full["R"].number(), 1.843);
    EXPECT_DOUBLE_EQ(full["Z"].number(), 2.62);
    EXPECT_EQ(resistanceOnly["channel"].number(), 2);
    EXPECT_DOUBLE_EQ(resistanceOnly["R"].number(), 1.901);
    EXPECT_TRUE(resistanceOnly["Z"].isNull()) << "the 0.00 of a resistance-only row was not measured";
    EXPECT_TRUE(resistanceOnly["dTmax"].isNull());

    const CliResult shown = results(folder, {"show", full["run"].text(), "--format", "json"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    const auto run = parseJson(shown.out);
    ASSERT_TRUE(run) << shown.out;
    EXPECT_TRUE((*run)["imported"].boolean());
    EXPECT_DOUBLE_EQ((*run)["Tref"].number(), 25.0);
    EXPECT_DOUBLE_EQ((*run)["ambient"].number(), 24.3);
    const Json& module = (*run)["modules"][0];
    EXPECT_TRUE(module["polarity_correct"].boolean());
    EXPECT_TRUE(module["fit_minus"]["A"].isNull()) << "no raw fit values";
    EXPECT_TRUE(module["R"].isNull()) << "the file keeps R at the reference temperature only";
    EXPECT_DOUBLE_EQ(module["Rref"].number(), 1.843);
    EXPECT_DOUBLE_EQ(module["dTmax"]["minus"].number(), 66.1);
    EXPECT_DOUBLE_EQ(module["coefficient"].number(), 1.04);

    const CliResult again = results(folder, {"import", folder.file("old.txt"), "--type", "OTHER"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("0 runs with 0 modules imported"), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("3 runs were imported before"), std::string::npos) << again.out;
    const auto after = parseJson(results(folder, {"list", "--format", "json"}).out);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->array().size(), 4u) << "a second import adds nothing";

    writeBytes(folder.file("not-history.txt"), std::string("\x7F" "ELF\x02\x01\x01", 7) + std::string(64, '\0'));
    const CliResult refused = results(folder, {"import", folder.file("not-history.txt")});
    EXPECT_EQ(refused.exitCode, 3) << refused.out;
    EXPECT_NE(refused.err.find("not-history.txt"), std::string::npos) << refused.err;
}

// Serials and batch names come from scanners and hands: quotes, semicolons,
// very long codes and bytes that are no UTF-8 are kept and shown as they
// are, never as part of the SQL.
TEST(ResultsCli, HostileSerialsAndBatchesAreKeptAndShownVerbatim) {
    ScratchFolder folder;
    const std::vector<std::string> hostile = {
        "O'Brien \"7\"; DROP TABLE module; --",
        std::string(10240, 'S'),
        std::string("LOT-\xFF\xFE\xC3(-") + '\x80',
        "a,b\tc",
    };
    {
        auto store = SqliteResultsStore::open(folder.file("results.sqlite"));
        ASSERT_TRUE(store.ok()) << store.error();
        for (const std::string& text : hostile) {
            StoredRun run;
            run.id = newRunId();
            run.startedUtc = run.endedUtc = "2026-12-13T10:00:00Z";
            run.batch = text;
            run.coolerType = "T1";
            StoredModule module;
            module.channel = 3;
            module.serial = text;
            module.resistanceAtReference = 1.8;
            run.modules.push_back(module);
            ASSERT_TRUE(store.value()->store(run).ok());
        }
    }
    for (const std::string& text : hostile) {
        const std::string what = text.substr(0, 40);
        const CliResult listed = results(folder, {"list", "--serial", text});
        ASSERT_EQ(listed.exitCode, 0) << what << ": " << listed.err;
        EXPECT_NE(listed.out.find("  " + text + "  ch 3  " + text + "  R "), std::string::npos) << what;
        EXPECT_NE(listed.out.find("1 module\n"), std::string::npos) << what << ": " << listed.out.substr(0, 200);

        const CliResult byBatch = results(folder, {"list", "--batch", text, "--format", "json"});
        ASSERT_EQ(byBatch.exitCode, 0) << what;
        const auto modules = parseJson(byBatch.out);
        ASSERT_TRUE(modules) << what;
        ASSERT_EQ(modules->array().size(), 1u) << what;
        const std::string runId = (*modules)[0]["run"].text();
        // The JSON escapes control characters; the test's reader leaves
        // escapes other than quotes and backslashes undone.
        if (text.find_first_of("\t\xFF") == std::string::npos) {
            EXPECT_EQ((*modules)[0]["serial"].text(), text) << what;
        }

        const CliResult shown = results(folder, {"show", runId});
        ASSERT_EQ(shown.exitCode, 0) << what;
        EXPECT_NE(shown.out.find(text), std::string::npos) << what;

        const CliResult exported = results(folder, {"export", "--csv", folder.file("x.csv"), "--serial", text});
        ASSERT_EQ(exported.exitCode, 0) << what << ": " << exported.err;
        const std::string csv = readBytes(folder.file("x.csv"));
        std::string quoted = "\"";
        for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        quoted += '"';
        const bool needsQuotes = text.find_first_of(",\"\r\n") != std::string::npos;
        EXPECT_NE(csv.find("," + (needsQuotes ? quoted : text) + ",3," + (needsQuotes ? quoted : text) + ","), std::string::npos)
            << what;
    }
}

}  // namespace
}  // namespace zm::test
