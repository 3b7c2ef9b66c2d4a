// zmeter-cli's own help: every command answers --help on stdout with exit 0,
// and every usage text ends with a line end.
#include <gtest/gtest.h>

#include <string>

#include "CliSupport.h"

namespace zm::test {
namespace {

// Runs zmeter-cli through runCli and checks its help, its version line and its wrong-use handling.
// endsWithNewline, which is false for empty text, is the shared check that each text ends its last
// line. Each subcommand's --help must exit with 0, print only to stdout, and start with its own
// usage line.
bool endsWithNewline(const std::string& text) { return !text.empty() && text.back() == '\n'; }

TEST(UsageCliTest, EveryCommandAnswersHelp) {
    for (const std::string command : {"probe", "measure", "history", "thermostat", "sweep"}) {
        SCOPED_TRACE(command);
        ScratchFolder folder;
        const CliResult run = runCli({command, "--help"}, folder);
        EXPECT_EQ(run.exitCode, 0);
        // rfind with a start position of 0 can only match at the very front, so a result of 0
        // means the output begins with the usage line.
        EXPECT_EQ(run.out.rfind("usage: zmeter-cli " + command, 0), 0u) << run.out;
        EXPECT_TRUE(endsWithNewline(run.out));
        EXPECT_EQ(run.err, "");
    }
}

TEST(UsageCliTest, ProgramHelpVersionAndWrongUse) {
    ScratchFolder folder;
    const CliResult help = runCli({"--help"}, folder);
    EXPECT_EQ(help.exitCode, 0);
    for (const char* command : {"thermostat", "sweep"})
        EXPECT_NE(help.out.find(command), std::string::npos) << help.out;
    EXPECT_TRUE(endsWithNewline(help.out));

    const CliResult version = runCli({"--version"}, folder);
    EXPECT_EQ(version.exitCode, 0);
    // The expected text is built from the ZM_VERSION macro, so the test follows whatever version
    // the build defines.
    EXPECT_EQ(version.out, std::string("zmeter-cli ") + ZM_VERSION + "\n");

    // The cases are no arguments at all, an unknown command, and an unknown option of a known
    // command. Each must exit with 2, leave stdout empty, and end its stderr text with a line end.
    for (const std::vector<std::string>& wrong : {std::vector<std::string>{}, {"nonsense"}, {"history", "--bogus"}}) {
        const CliResult run = runCli(wrong, folder);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(endsWithNewline(run.err)) << run.err;
    }
}

}  // namespace
}  // namespace zm::test
