// The desktop program's options, and the program refusing wrong ones before
// it needs a display.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "app/main/CommandLine.h"

using zm::app::CommandLine;
using zm::app::parseCommandLine;

namespace {

CommandLine parse(std::initializer_list<const char*> args) {
    QStringList list{QStringLiteral("zmeter")};
    for (const char* a : args) list << QString::fromUtf8(a);
    return parseCommandLine(list);
}

struct ProgramRun {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs the program with no display of any kind in its environment.
ProgramRun runProgram(const std::string& args) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" +
                                std::string(ZMETER_PROGRAM) + "' " + args + " 2>&1";
    ProgramRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe)) run.output += buf;
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace

TEST(CommandLine, AcceptsTheProgramsAndQtsOwnOptions) {
    const CommandLine c =
        parse({"--simulate", "--port", "D-Udivu Model: KT5310=/dev/ttyUSB0", "-platform", "offscreen",
               "--style", "fusion", "-reverse", "--port", "THERMOSTAT KT8800=/dev/ttyUSB1"});
    EXPECT_EQ(c.error, "");
    EXPECT_FALSE(c.help);
    EXPECT_TRUE(c.device.simulate);
    ASSERT_EQ(c.device.ports.size(), 2u);
    EXPECT_EQ(c.device.ports[0].description, "D-Udivu Model: KT5310");
    EXPECT_EQ(c.device.ports[0].path, "/dev/ttyUSB0");
    EXPECT_EQ(c.device.ports[1].description, "THERMOSTAT KT8800");
    EXPECT_TRUE(parse({}).error.empty());
    EXPECT_EQ(c.timeScale, 1.0);
    const CommandLine fast = parse({"--simulate", "--time-scale", "50"});
    EXPECT_EQ(fast.error, "");
    EXPECT_EQ(fast.timeScale, 50.0);
    EXPECT_TRUE(parse({"--version"}).version);
}

TEST(CommandLine, HelpAndWrongArguments) {
    struct Case {
        std::initializer_list<const char*> args;
        bool help;
        const char* error;
    };
    const Case cases[] = {
        {{"--help"}, true, ""},
        {{"-h", "--simulate"}, true, ""},
        {{"--bogus"}, false, "unknown option --bogus"},
        {{"--simulate", "-x"}, false, "unknown option -x"},
        {{"--port"}, false, "--port wants \"DESCRIPTION=PATH\""},
        {{"--port", "no-equals-sign"}, false, "--port wants \"DESCRIPTION=PATH\", got \"no-equals-sign\""},
        {{"-platform"}, false, "option -platform wants a value"},
        {{"stray"}, false, "unexpected argument stray"},
        {{"--time-scale", "5"}, false, "--time-scale needs --simulate"},
        {{"--simulate", "--time-scale", "0"}, false, "--time-scale wants a number above 0, at most 1000"},
        {{"--simulate", "--time-scale", "fast"}, false, "--time-scale wants a number above 0, at most 1000"},
        {{"--simulate", "--time-scale"}, false, "--time-scale wants a number above 0, at most 1000"},
    };
    for (const Case& c : cases) {
        const CommandLine parsed = parse(c.args);
        SCOPED_TRACE(*c.args.begin());
        EXPECT_EQ(parsed.help, c.help);
        EXPECT_EQ(parsed.error, c.error);
    }
}

TEST(CommandLine, ProgramPrintsUsageWithoutADisplay) {
    const ProgramRun help = runProgram("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.output, zm::app::kUsageText);

    const ProgramRun version = runProgram("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, std::string("zmeter ") + ZM_VERSION + "\n");

    for (const char* wrong : {"--bogus", "--port", "--simulate stray"}) {
        SCOPED_TRACE(wrong);
        const ProgramRun run = runProgram(wrong);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.output.rfind("zmeter: ", 0), 0u) << run.output;
        EXPECT_NE(run.output.find(zm::app::kUsageText), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("display"), std::string::npos) << run.output;
    }
}
