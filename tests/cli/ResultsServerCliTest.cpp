// zmeter-cli with the lab's results server: preparing it, forwarding each
// measured run to it, and sending by hand what waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliSupport.h"
#include "Json.h"
#include "SharedServer.h"

namespace zm::test {
namespace {

constexpr const char* kRecord = "30 30 30 30 0.8 254 1.4 1.4 1.6 1.75E-5 100 0.5";

void prepareBench(const ScratchFolder& folder, const std::string& server) {
    writeBytes(folder.file("vekltd.tec"), std::string("[1stage]\nDefault=") + kRecord + "\nT1=" + kRecord + "\n");
    writeBytes(folder.file("Parameters.ini"), "[General]\nResultsDatabase=" + server + "\n");
}

CliResult measure(const ScratchFolder& folder) {
    return runCli({"measure", "--simulate", "--time-scale", "50", "--time", "2", "--format", "json", "--user-folder",
                   folder.path(), "--type", "T1", "--serial", "1=LAB-0001"},
                  folder);
}

CliResult results(const ScratchFolder& folder, std::vector<std::string> args) {
    args.insert(args.begin(), "results");
    args.insert(args.end(), {"--user-folder", folder.path()});
    return runCli(args, folder);
}

std::size_t modulesListed(const CliResult& listed) {
    const auto modules = parseJson(listed.out);
    EXPECT_TRUE(modules) << listed.out << listed.err;
    return modules ? modules->array().size() : 0;
}

TEST(ResultsServerCli, InitServerPreparesADatabaseAndRefusesAnAddressWithAPassword) {
    ZM_REQUIRE_SERVER(server);
    ScratchFolder folder;
    const std::string address = server->newDatabase();
    const CliResult ready = runCli({"results", "init-server", address}, folder);
    EXPECT_EQ(ready.exitCode, 0) << ready.err;
    EXPECT_NE(ready.out.find("is ready"), std::string::npos) << ready.out;
    EXPECT_EQ(modulesListed(runCli({"results", "list", "--format", "json", "--results-db", address, "--user-folder",
                                    folder.path()},
                                   folder)),
              0u);

    const std::string withPassword = "postgresql://zm:Hunter2-x@127.0.0.1:" + std::to_string(server->port()) + "/t1";
    const CliResult refused = runCli({"results", "init-server", withPassword}, folder);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("~/.pgpass"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find("Hunter2"), std::string::npos) << refused.err;
}

TEST(ResultsServerCli, AMeasuredRunReachesTheServerParametersIniNames) {
    ZM_REQUIRE_SERVER(server);
    ScratchFolder folder;
    const std::string address = server->newDatabase();
    prepareBench(folder, address);
    const CliResult run = measure(folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("waiting for server"), std::string::npos) << run.err;

    // Listed from the server (the key), and from the bench's own file too.
    const CliResult onServer = results(folder, {"list", "--serial", "LAB-0001", "--format", "json"});
    ASSERT_EQ(onServer.exitCode, 0) << onServer.err;
    EXPECT_EQ(modulesListed(onServer), 1u);
    ScratchFolder other;
    EXPECT_EQ(modulesListed(runCli({"results", "list", "--format", "json", "--results-db", address, "--user-folder",
                                    other.path()},
                                   other)),
              modulesListed(results(folder, {"list", "--format", "json"})));
}

TEST(ResultsServerCli, RunsKeptWhileTheServerIsAwayAreSentBySync) {
    ZM_REQUIRE_SERVER(server);
    ScratchFolder folder;
    prepareBench(folder, "postgresql://zm@127.0.0.1:1/zmeter");
    const CliResult run = measure(folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("Results: 1 waiting for server (refused"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("sent at the next start"), std::string::npos) << run.err;

    // The list reads the server the key names, which is away; "" names the
    // bench's own file.
    const CliResult fromAway = results(folder, {"list", "--format", "json"});
    EXPECT_EQ(fromAway.exitCode, 1);
    EXPECT_NE(fromAway.err.find("refused"), std::string::npos) << fromAway.err;
    EXPECT_EQ(modulesListed(results(folder, {"list", "--serial", "LAB-0001", "--format", "json", "--results-db", ""})), 1u);

    const CliResult stillAway = results(folder, {"sync"});
    EXPECT_EQ(stillAway.exitCode, 1);
    EXPECT_NE(stillAway.out.find("0 runs sent"), std::string::npos) << stillAway.out;

    const std::string address = server->newDatabase();
    const CliResult synced = results(folder, {"sync", "--results-db", address});
    EXPECT_EQ(synced.exitCode, 0) << synced.err;
    EXPECT_NE(synced.out.find("1 runs sent"), std::string::npos) << synced.out;
    EXPECT_NE(synced.out.find(", 0 waiting"), std::string::npos) << synced.out;
    EXPECT_EQ(modulesListed(results(folder, {"list", "--serial", "LAB-0001", "--format", "json", "--results-db", address})), 1u);
}

}  // namespace
}  // namespace zm::test
