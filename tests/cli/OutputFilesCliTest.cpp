// The files measure, sweep and history write: an output that names an
// input of the same command or another output, an empty file name, and an
// output that is no regular file are refused before anything is run or
// written; what is written goes through a link to its target and keeps the
// owner and mode of the file it replaces.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliSupport.h"

namespace zm::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRecord = "30 30 30 30 0.8 254 1.4 1.4 1.6 1.75E-5 100 0.5";
const std::string kHistoryText =
    "#T1  Ambient T = 23.4\t\t\t\t\t\t\t\t\t\t\t\t\n"
    "1.613\t67.10\t67.20\t67.15\t2.51\t2.52\t2.52\t0.81\t0.82\t0.82\tOK\t1.04110\t\n";

class OutputFiles : public ::testing::Test {
protected:
    void SetUp() override {
        writeBytes(folder.file("Parameters.ini"),
                   "[General]\nCorrMode=0\nCoeffMode=111\nCoolerType=0\n[RefTemperature]\nChoice=250\n");
        writeBytes(folder.file("vekltd.tec"), std::string("[1stage]\nDefault=") + kRecord + "\nT1=" + kRecord + "\n");
        writeBytes(history, kHistoryText);
        fs::create_symlink(history, folder.file("link.txt"));
        fs::create_hard_link(history, folder.file("hard.txt"));
    }

    std::vector<std::string> measure(std::vector<std::string> more) const {
        std::vector<std::string> args = {"measure", "--simulate", "--time-scale", "50", "--time", "2",
                                         "--user-folder", folder.path()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    static std::vector<std::string> sweep(std::vector<std::string> more) {
        std::vector<std::string> args = {"sweep", "--simulate", "--time-scale", "25", "--time", "10",
                                         "--simulate-modules", "5-6", "--stabilization", "0", "--setpoints", "30"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    ScratchFolder folder;
    std::string history = folder.file("h.txt");
};

TEST_F(OutputFiles, AnOutputNamingAnInputOrAnotherOutputIsRefusedBeforeAnythingIsWritten) {
    const std::string out = folder.file("x.out"), settings = folder.file("Parameters.ini");
    const std::string settingsBefore = readBytes(settings);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<const char*> named;  // in the message
    };
    const Case cases[] = {
        {"measure: samples over the history", measure({"--history", history, "--dump-samples", history}),
         {"--dump-samples", "--history"}},
        {"measure: samples over a hard link of the history",
         measure({"--history", history, "--dump-samples", folder.file("hard.txt")}), {"--dump-samples", "--history"}},
        {"measure: samples over the settings", measure({"--dump-samples", settings}),
         {"--dump-samples", "--user-folder"}},
        {"measure: an empty samples name", measure({"--dump-samples", ""}), {"--dump-samples names no file"}},
        {"sweep: PDF report over the history",
         sweep({"--user-folder", folder.path(), "--history", history, "--report-pdf", history}),
         {"--report-pdf", "--history"}},
        {"sweep: workbook over a link to the history",
         sweep({"--user-folder", folder.path(), "--history", history, "--report-xlsx", folder.file("link.txt")}),
         {"--report-xlsx", "--history"}},
        {"sweep: both reports one file", sweep({"--report-pdf", out, "--report-xlsx", out}),
         {"--report-xlsx", "--report-pdf", "are the same file"}},
        {"sweep: an empty report name", sweep({"--report-pdf", ""}), {"--report-pdf names no file"}},
        {"sweep: a workbook into a device", sweep({"--report-xlsx", "/dev/null"}), {"is not a regular file"}},
        {"sweep: a report into a missing folder", sweep({"--report-pdf", folder.file("no/r.pdf")}),
         {"does not exist"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CliResult run = runCli(c.args, folder);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        for (const char* named : c.named) EXPECT_NE(run.err.find(named), std::string::npos) << named << "\n" << run.err;
        EXPECT_EQ(run.err.find("rows added"), std::string::npos) << run.err;  // nothing was run
        EXPECT_EQ(readBytes(history), kHistoryText);
        EXPECT_EQ(readBytes(settings), settingsBefore);
        EXPECT_FALSE(fileExists(out));
        EXPECT_TRUE(fs::is_symlink(folder.file("link.txt")));
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
    }
}

// Every file a run writes, written over files that a link leads to and that
// belong to another user with mode 600.
TEST_F(OutputFiles, OutputsGoThroughLinksAndKeepOwnerAndMode) {
    const bool root = ::geteuid() == 0;
    fs::create_directory(folder.file("real"));
    const char* names[] = {"samples.csv", "report.pdf", "report.xlsx", "stats.csv"};
    for (const char* name : names) {
        const std::string target = folder.file("real/" + std::string(name));
        writeBytes(target, "old");
        ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
        if (root) {
            ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);  // nobody
        }
        fs::create_symlink("real/" + std::string(name), folder.file(name));
    }
    const CliResult measured = runCli(measure({"--dump-samples", folder.file("samples.csv")}), folder);
    EXPECT_EQ(measured.exitCode, 0) << measured.err;
    const CliResult swept = runCli(
        sweep({"--report-pdf", folder.file("report.pdf"), "--report-xlsx", folder.file("report.xlsx")}), folder);
    EXPECT_EQ(swept.exitCode, 0) << swept.err;
    const CliResult exported = runCli({"history", history, "--csv", folder.file("stats.csv")}, folder);
    EXPECT_EQ(exported.exitCode, 0) << exported.err;

    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::is_symlink(folder.file(name)));
        const std::string target = folder.file("real/" + std::string(name));
        EXPECT_NE(readBytes(target), "old");
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        if (root) {
            EXPECT_EQ(st.st_uid, 65534u);
            EXPECT_EQ(st.st_gid, 65534u);
        }
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.file("real")), fs::directory_iterator()), 4);
}

}  // namespace
}  // namespace zm::test
