// zmeter-cli measure keeps every run in the results database of its user
// folder, and zmeter-cli results finds, counts and exports the modules.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CliSupport.h"
#include "Json.h"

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
    };
    for (const Case& c : cases) {
        const CliResult r = results(folder, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0] << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace zm::test
