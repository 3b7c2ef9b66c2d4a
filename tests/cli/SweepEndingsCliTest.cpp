// How zmeter-cli sweep ends when something goes wrong on the simulated
// bench: a thermostat fault, set points outside the work range, a set point
// never reached, a lost Z-meter and a thermostat lost during a measurement.
// Each ends with its own exit code, the thermostat told to stop ("06 0")
// and the rows measured so far kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CliSupport.h"
#include "Json.h"

namespace zm::test {
namespace {

class SweepEndings : public ::testing::Test {
protected:
    // The bench of the other sweep tests, time-scaled 25 times, with the
    // thermostat's commands logged.
    CliResult sweep(std::vector<std::string> more) {
        std::vector<std::string> args = {"sweep", "--simulate", "--time-scale", "25", "--time", "10",
                                         "--simulate-modules", "5-9", "--stabilization", "30", "--format", "json",
                                         "--sim-thermostat-log", log()};
        args.insert(args.end(), more.begin(), more.end());
        return runCli(args, folder_);
    }
    std::string log() const { return folder_.file("thermostat.log"); }
    std::vector<std::string> commands() const {
        std::vector<std::string> lines;
        const std::string text = readBytes(log());
        std::size_t start = 0;
        for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
    bool sent(const std::string& command) const {
        for (const std::string& c : commands())
            if (c == command) return true;
        return false;
    }
    // The stop is the last command of the run, before the poll that checks
    // it and the link's close.
    bool stoppedAfter(const std::string& command) const {
        const auto c = commands();
        std::size_t stop = c.size(), after = c.size();
        for (std::size_t i = 0; i < c.size(); ++i) {
            if (c[i] == "06 0") stop = i;
            if (c[i] == command && after == c.size()) after = i;
        }
        return stop < c.size() && (command.empty() || (after < stop));
    }
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    ScratchFolder folder_;
};

// Fault bits in the status word: 0x41 from the start (PC control with the
// heatsink fault), 0x08 while approaching, 0x20 while measuring. The sweep
// stops the thermostat and names the fault; a measurement in progress ends
// and keeps its rows.
TEST_F(SweepEndings, AThermostatFaultStopsTheThermostatAndNamesTheFault) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* message;
        bool setPointSent;
        std::size_t rows;
    };
    const std::vector<Case> cases = {
        {"from the start", {"--sim-thermostat-fault", "1"}, "fault 0x0001: heatsink temperature is more allowable",
         false, 0},
        {"while approaching", {"--sim-thermostat-fault", "8", "--sim-thermostat-fault-after", "5"}, "fault 0x0008: fault",
         true, 0},
        {"while measuring",
         {"--time", "100", "--step", "500", "--sim-thermostat-fault", "20", "--sim-thermostat-fault-after", "200"},
         "fault 0x0020: Error DC/DC", true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The simulated thermostat holds 25 °C before the run: 27 is sent.
        std::vector<std::string> args = {"--setpoints", "27,30"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult run = sweep(args);
        EXPECT_EQ(run.exitCode, 5) << run.err;
        EXPECT_TRUE(has(run.err, "zmeter-cli sweep: the thermostat reports ")) << run.err;
        EXPECT_TRUE(has(run.err, c.message)) << run.err;
        EXPECT_EQ(sent("08 27.00"), c.setPointSent) << readBytes(log());
        EXPECT_FALSE(sent("08 30.00")) << readBytes(log());
        EXPECT_TRUE(stoppedAfter(c.setPointSent ? "08 27.00" : "")) << readBytes(log());
        const auto json = parseJson(run.out);
        ASSERT_TRUE(json) << run.out;
        EXPECT_FALSE((*json)["completed"].boolean());
        EXPECT_EQ((*json)["results"].array().size(), c.rows);
        EXPECT_EQ((*json)["setPoints"].array()[0]["measured"].boolean(), c.rows > 0);
    }
}

TEST_F(SweepEndings, SetPointsOutsideTheWorkRangeAreRefusedBeforeAnyIsSent) {
    struct Case {
        const char* setPoints;
        const char* message;
    } cases[] = {
        {"-300,25,500", "the set points -300.00 and 500.00 \xC2\xB0" "C lie outside the thermostat's work range "
                        "-40.00 .. 90.00 \xC2\xB0" "C"},
        {"1e9", "the set point 1000000000.00 \xC2\xB0" "C lies outside"},
        {"95", "the set point 95.00 \xC2\xB0" "C lies outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setPoints);
        const CliResult run = sweep({"--setpoints", c.setPoints});
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_TRUE(has(run.err, c.message)) << run.err;
        for (const std::string& command : commands()) {
            EXPECT_NE(command.rfind("08", 0), 0u) << command;
            EXPECT_NE(command, "06 1");
        }
    }
}

// The fixture held 3 K below the set point never reaches it.
TEST_F(SweepEndings, ASetPointNeverReachedEndsAfterTheApproachTimeOut) {
    const CliResult run = sweep({"--setpoints", "30", "--sim-thermostat-held-below", "3", "--approach-timeout", "120"});
    EXPECT_EQ(run.exitCode, 7) << run.err;
    EXPECT_TRUE(has(run.err, "the set point 30.00 \xC2\xB0" "C was not reached within 120 s")) << run.err;
    EXPECT_TRUE(has(run.err, "approaching")) << run.err;
    EXPECT_TRUE(stoppedAfter("08 30.00")) << readBytes(log());
    const auto json = parseJson(run.out);
    ASSERT_TRUE(json) << run.out;
    EXPECT_FALSE((*json)["setPoints"].array()[0]["measured"].boolean());
}

// A set point the thermostat does not confirm is sent once more; refused
// again, the sweep ends with the thermostat stopped and nothing measured.
TEST_F(SweepEndings, AnUnconfirmedSetPointIsSentTwiceBeforeTheSweepEnds) {
    const CliResult run = sweep({"--setpoints", "30", "--sim-thermostat-refuse"});
    EXPECT_EQ(run.exitCode, 6) << run.err;
    EXPECT_TRUE(has(run.err, "the thermostat did not confirm the set point 30.00")) << run.err;
    const auto c = commands();
    EXPECT_EQ(std::count(c.begin(), c.end(), "08 30.00"), 2) << readBytes(log());
    EXPECT_FALSE(sent("06 1")) << readBytes(log());
    EXPECT_TRUE(stoppedAfter("08 30.00")) << readBytes(log());
    const auto json = parseJson(run.out);
    ASSERT_TRUE(json) << run.out;
    EXPECT_FALSE((*json)["setPoints"].array()[0]["measured"].boolean());
}

TEST_F(SweepEndings, TheApproachTimeOutIsAWholeNumberOfSeconds) {
    for (const char* bad : {"0", "-5", "1.5", "x", "86401"}) {
        const CliResult run = sweep({"--setpoints", "30", "--approach-timeout", bad});
        EXPECT_EQ(run.exitCode, 2) << bad;
        EXPECT_TRUE(has(run.err, "bad approach time-out")) << run.err;
    }
}

// The Z-meter's USB device goes during the first measurement: the sweep
// ends there, without sending the next set point.
TEST_F(SweepEndings, ALostZMeterEndsTheSweepAtOnce) {
    const CliResult run = sweep({"--setpoints", "27,30", "--simulate-fault", "unplug=200"});
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_TRUE(has(run.err, "the Z-meter stopped answering during the measurement at 27.00 \xC2\xB0" "C")) << run.err;
    EXPECT_FALSE(sent("08 30.00")) << readBytes(log());
    EXPECT_TRUE(stoppedAfter("08 27.00")) << readBytes(log());
    EXPECT_FALSE(has(run.err, "Set point 2 of 2")) << run.err;
}

// The thermostat's USB device goes while the Z-meter measures: the
// measurement runs to its end and its rows are kept.
TEST_F(SweepEndings, AThermostatLostDuringAMeasurementLetsItFinish) {
    const CliResult run = sweep({"--setpoints", "25,30", "--time", "100", "--step", "500",
                                 "--sim-thermostat-unplug-after", "90"});
    EXPECT_EQ(run.exitCode, 6) << run.err;
    EXPECT_TRUE(has(run.err, "the thermostat stopped answering during the measurement at 25.00 \xC2\xB0" "C")) << run.err;
    const auto json = parseJson(run.out);
    ASSERT_TRUE(json) << run.out;
    const auto& setPoints = (*json)["setPoints"].array();
    ASSERT_EQ(setPoints.size(), 2u);
    EXPECT_TRUE(setPoints[0]["measured"].boolean());
    EXPECT_EQ(setPoints[0]["state"].number(), -1);
    EXPECT_EQ((*json)["results"].array().size(), 5u);
    EXPECT_FALSE(setPoints[1]["measured"].boolean());
}

}  // namespace
}  // namespace zm::test
