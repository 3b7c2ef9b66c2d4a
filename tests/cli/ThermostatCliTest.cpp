// zmeter-cli thermostat against the simulated thermostat: what it prints and
// the exit code it ends with, for a thermostat that works, one in local
// mode, one with faults, and one that sends nothing readable or nothing at
// all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliSupport.h"

namespace zm::test {
namespace {

// Runs the thermostat subcommand of zmeter-cli against the simulated thermostat, and checks the
// exit code and parts of stdout and stderr. Exit names the exit codes the tests expect from the
// process. The fixture's run puts "thermostat" first and "--simulate" last, so each test passes
// only the action and its options, including the --sim-... switches that make the simulation
// silent, local, faulty, noisy, slow or unplugged. Every run gets the fixture's one ScratchFolder.
// has is the one substring check used on both output streams.
enum Exit { kDone = 0, kNoAnswer = 1, kUsage = 2, kLocalMode = 3, kNotDone = 4, kFault = 5 };

class ThermostatCliTest : public ::testing::Test {
protected:
    // args is taken by value, so the caller's vector is not changed by the insertions.
    CliResult run(std::vector<std::string> args) {
        args.insert(args.begin(), "thermostat");
        args.push_back("--simulate");
        return runCli(args, scratch_);
    }
    // True when part occurs anywhere in text, so the checks match lines and phrases without
    // depending on the rest of the output.
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    ScratchFolder scratch_;
};

TEST_F(ThermostatCliTest, StatusOfAWorkingThermostat) {
    const CliResult r = run({"status"});
    EXPECT_EQ(r.exitCode, kDone) << r.err;
    EXPECT_TRUE(has(r.out, "Identification: KT8800 SN 0412 FW 2.05\n")) << r.out;
    EXPECT_TRUE(has(r.out, "Status word: 0x0040\n")) << r.out;
    EXPECT_TRUE(has(r.out, "Control: PC MODE\n")) << r.out;
    EXPECT_TRUE(has(r.out, "Work range: -40 .. 90 °C\n")) << r.out;
    EXPECT_TRUE(has(r.out, "Fault: none\n")) << r.out;
}

TEST_F(ThermostatCliTest, SilentThermostatIsNoAnswerNotLocalMode) {
    for (const char* action : {"status", "stop"}) {
        // A thermostat that sends nothing must end with kNoAnswer for both actions, and must never
        // be reported as being in local mode.
        const CliResult r = run({action, "--sim-silent", "--time-scale", "100"});
        EXPECT_EQ(r.exitCode, kNoAnswer) << action << r.err;
        EXPECT_TRUE(has(r.err, "thermostat: no answer")) << action << r.err;
        EXPECT_FALSE(has(r.out + r.err, "LOCAL MODE")) << action << r.out << r.err;
    }
    // set is run on its own because, on top of the exit code, it must not print "reached" when
    // there was no answer.
    const CliResult set = run({"set", "30", "--sim-silent", "--time-scale", "100"});
    EXPECT_EQ(set.exitCode, kNoAnswer) << set.err;
    EXPECT_FALSE(has(set.out, "reached")) << set.out;
}

TEST_F(ThermostatCliTest, LocalModeEndsSetAndStopWithItsOwnCode) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"set", "31.5", "--sim-local-mode"}, std::vector<std::string>{"stop", "--sim-local-mode"}}) {
        const CliResult r = run(args);
        EXPECT_EQ(r.exitCode, kLocalMode) << args[0] << r.err;
        EXPECT_TRUE(has(r.err, "KT8800 LOCAL MODE: press \"F2\"")) << args[0] << r.err;
    }
    const CliResult status = run({"status", "--sim-local-mode"});
    // Only set and stop end with kLocalMode; status still reads the status, so it exits with kDone
    // and shows the local control mode.
    EXPECT_EQ(status.exitCode, kDone) << status.err;  // the status itself was read
    EXPECT_TRUE(has(status.out, "Control: LOCAL MODE\n")) << status.out;
}

// Set points below -9.99 come back with one decimal only.
TEST_F(ThermostatCliTest, SetReachesASetPointBelowMinusTen) {
    const CliResult r = run({"set", "-12.25", "--time-scale", "200", "--timeout", "60"});
    EXPECT_EQ(r.exitCode, kDone) << r.out << r.err;
    // Because the set point comes back with one decimal only, -12.25 can show as either -12.2 or
    // -12.3, and the check accepts both.
    EXPECT_TRUE(has(r.out, "Set point -12.2 °C reached.") || has(r.out, "Set point -12.3 °C reached.")) << r.out;
}

TEST_F(ThermostatCliTest, StopEndsRegulation) {
    const CliResult r = run({"stop"});
    EXPECT_EQ(r.exitCode, kDone) << r.err;
    EXPECT_TRUE(has(r.out, "Regulation stopped; temperature ")) << r.out;
}

// Each of these once ended "set" with "reached" and exit 0.
TEST_F(ThermostatCliTest, SetNeverReportsReachedWithoutAReadableHealthyStatus) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    // Each case adds its simulation switches to the same "set 25" run. It states the exit code and
    // a piece of stderr, and "reached" must not appear on stdout for any of them.
    const std::vector<Case> cases = {
        {{"--sim-unreadable-status"}, kNoAnswer, "thermostat: unreadable status"},
        {{"--sim-line-noise"}, kNoAnswer, "thermostat: "},
        {{"--sim-fault", "29"}, kFault,
         "thermostat: fault 0x0069: heatsink temperature is more allowable; fault; Error DC/DC"},
        {{"--sim-fault", "4"}, kFault, "Trying to run on an impermissible temperature"},
        // Comes while the set point is held: status 0x0169 with the reached bit.
        {{"--sim-fault", "29", "--sim-fault-after", "60"}, kFault, "thermostat: fault 0x0169: "},
        {{"--sim-unplug-after", "20"}, kNoAnswer, "thermostat: no answer"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"set", "25", "--time-scale", "200", "--timeout", "30"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = run(args);
        // c.args[0], the first simulation switch, names the case in the failure messages.
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0] << "\n" << r.out << r.err;
        EXPECT_TRUE(has(r.err, c.message)) << c.args[0] << "\n" << r.err;
        EXPECT_FALSE(has(r.out, "reached")) << c.args[0] << "\n" << r.out;
    }
}

TEST_F(ThermostatCliTest, LateRepliesAreStillAnswers) {
    // Replies delayed by 150 under the simulation's own scale must still count as answers, so the
    // set point is reached with kDone.
    const CliResult r = run({"set", "27", "--time-scale", "200", "--timeout", "60", "--sim-reply-delay", "150"});
    EXPECT_EQ(r.exitCode, kDone) << r.out << r.err;
    EXPECT_TRUE(has(r.out, "Set point 27.00 °C reached.")) << r.out;
}

TEST_F(ThermostatCliTest, WrongArgumentsAreAUsageError) {
    // The cases are a set without a value, a status with an extra argument, a set point that is
    // not a number, and a fault number that stop refuses. Each must end with kUsage and the
    // thermostat usage text on stderr.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"set"}, std::vector<std::string>{"status", "12"},
          std::vector<std::string>{"set", "x"}, std::vector<std::string>{"stop", "--sim-fault", "12345"}}) {
        const CliResult r = run(args);
        EXPECT_EQ(r.exitCode, kUsage) << args[0];
        EXPECT_TRUE(has(r.err, "usage: zmeter-cli thermostat")) << r.err;
    }
}

}  // namespace
}  // namespace zm::test
